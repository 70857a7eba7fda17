-- Made by tools/title/make_title.py: the characters of the cells of the forge fonts, in order.
forgeFontChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:!?-'()/+\32\165\185\198\230\202\234\163\179\209\241\211\243\140\156\143\159\175\191"
