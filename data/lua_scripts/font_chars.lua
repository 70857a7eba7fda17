-- Made by tools/title/make_title.py: the characters of the cells of the forge fonts, in order.
forgeFontChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:!?-'()/+[]\32\165\185\198\230\202\234\163\179\209\241\211\243\140\156\143\159\175\191"
-- The windows' font (forge_gui.tga): its cells of the same characters, the first three pixels and the
-- six after each character's cell blank cells of the code 1 (written \001: a digit may follow).
forgeGuiFontChars = "\001A\001B\001C\001D\001E\001F\001G\001H\001I\001J\001K\001L\001M\001N\001O\001P\001Q\001R\001S\001T\001U\001V\001W\001X\001Y\001Z\0010\0011\0012\0013\0014\0015\0016\0017\0018\0019\001.\001,\001:\001!\001?\001-\001'\001(\001)\001/\001+\001[\001]\001\32\001\165\001\185\001\198\001\230\001\202\001\234\001\163\001\179\001\209\001\241\001\211\001\243\001\140\001\156\001\143\001\159\001\175\001\191\001"
