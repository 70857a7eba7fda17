#!/bin/sh
# Writes the seed corpus of fuzz_MemoTextFuzz. Each seed: a flags byte (1 UTF-8 mode, 2 wrap, 4 colour 0),
# the memo's width / 8 and height / 3, then the text: paragraphs, blanks and tabs, long words, broken UTF-8.
set -e
dir=${1:-"$(dirname "$0")/corpus/MemoTextFuzz"}
mkdir -p "$dir"
printf '\002\040\040abc d|ab  c\tabcd|\n|a||b\n' > "$dir/bytes-wrapped"
printf '\003\010\010a\303\251c \342\202\254\342\202\254|\303\274ber alles abcabcabcabcabcabcabc\n' > "$dir/utf8-wrapped"
printf '\001\002\100abcabcabcabcabcabcabcabcabcabcabcabcabcabc \303\251\303\251\303\251\303\251' > "$dir/utf8-cut"
printf '\007\000\000   \t\t  a  b   \n\n\n|||' > "$dir/zero-width"
printf '\003\377\377\342\202\370\303 \360\237\230\200 \300\200 a\r\nb\r\n' > "$dir/broken-utf8"
printf '\006\020\001%%s %%n %%d|%%%%' > "$dir/percent"
