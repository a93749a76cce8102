#!/usr/bin/env bash
# Draws the pictures of the tips, the About box and the built-in news banner into src/resources/icons.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../src/resources/icons"

font=DejaVu-Sans
bold=DejaVu-Sans-Bold
gradient=(gradient:'#1f4e8c'-'#5b8fd4')

# A light bulb for "Совет дня".
convert -size 128x128 xc:none -stroke '#7a5a00' -strokewidth 3 -fill '#ffd54a' -draw "circle 64,54 64,16" \
    -fill '#ffe98a' -stroke none -draw "circle 52,42 52,30" \
    -stroke '#7a5a00' -fill '#b0b8c0' -draw "roundrectangle 46,88 82,112 5,5" \
    -draw "line 46,96 82,96" -draw "line 46,104 82,104" \
    -fill none -draw "path 'M 54,88 L 54,72 L 64,80 L 74,72 L 74,88'" "PNG32:tips_logo.png"

# The picture on the left of the About box.
convert -size 380x520 "${gradient[@]}" -fill white -font "$bold" -pointsize 54 -gravity north \
    -annotate +0+90 'Zvedoc' -font "$font" -pointsize 19 \
    -annotate +0+175 'Велакс для документов\nо среднем профессиональном\nобразовании' \
    -fill '#ffffff' -stroke '#1f4e8c' -strokewidth 2 -draw "roundrectangle 110,300 270,440 8,8" \
    -stroke '#8aa0b4' -draw "line 130,330 250,330" -draw "line 130,355 250,355" -draw "line 130,380 220,380" \
    -stroke '#c0392b' -fill '#e74c3c' -draw "circle 240,415 240,400" "PNG32:banner3.png"

# The built-in banner: three pictures in turn, three seconds each.
frame() { # output, text
    convert -size 600x100 "${gradient[@]}" -fill white -font "$bold" -pointsize 30 -gravity west \
        -annotate +24-14 'Zvedoc' -font "$font" -pointsize 17 -annotate +24+22 "$2" "PNG32:$1"
}
frames=$(mktemp -d)
frame "$frames/1.png" 'Дипломы и приложения СПО: учёт, печать на бланках'
frame "$frames/2.png" 'Печать фона бланка для проверки совмещения'
frame "$frames/3.png" 'Выгрузка в Excel для ФРДО и книга регистрации'
convert -delay 300 -loop 0 "$frames/1.png" "$frames/2.png" "$frames/3.png" animated_banner.gif
rm -r "$frames"
