#!/bin/sh
# Writes the seed corpus of fuzz_ConsoleInputFuzz: byte programs of input events (op byte, then its
# operands; see the target), opening the console with Tab and typing, editing and walking the history.
set -e
dir=${1:-"$(dirname "$0")/corpus/ConsoleInputFuzz"}
mkdir -p "$dir"
# Tab down (scancode 43), update; text "abc"; Home; update; Enter (40); update.
printf '\000\053\000\000\003\002\003abc\000\112\000\000\003\000\050\000\000\003' > "$dir/open-type-enter"
# Tab; text; Up, Up, Down (82, 81); Page Up (75); Delete (76); erase (42); update.
printf '\000\053\000\000\003\002\004wxyz\000\122\000\000\000\122\000\000\000\121\000\000\000\113\000\000\000\114\000\000\000\052\000\000\003' > "$dir/history-and-edit"
# A long print with line ends, a multibyte switch and multibyte text, a double click and a wheel turn.
printf '\004\310aaaa\012bbbb\012\005\002\006\342\202\254\303\251\206\001\002\007\001\001\003' > "$dir/print-multibyte-mouse"
