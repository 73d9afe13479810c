. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
md5() { python3 -c "import hashlib,sys; print(hashlib.md5(bytes.fromhex(sys.argv[1])).hexdigest())" "$1"; }
printf 'SolidRect { rect: Rect { x: 0, y: 1, width: 2, height: 1 }, color: Color { r: 255, g: 0, b: 0, a: 255 } }\n' > "$dir/a.dl"
white=ffffffffffffffff; red=ff0000ffff0000ff; clear=0000000000000000
expect_out "white page" "2x2 $(md5 $white$red)" "$CLI" dl2png "$dir/a.dl" --width 2 --height 2 -o "$dir/a.png"
expect_out "png reads back" "2x2 $(md5 $white$red)" "$CLI" image "$dir/a.png"
expect_out "transparent" "2x2 $(md5 $clear$red)" "$CLI" dl2png "$dir/a.dl" --width 2 --height 2 -o "$dir/b.png" --transparent
expect_out "band from row 1" "2x1 $(md5 $red)" "$CLI" dl2png "$dir/a.dl" --width 2 --height 1 --band 1 -o "$dir/c.png"
expect_fail "refused size" "$CLI" dl2png "$dir/a.dl" --width 0 --height 2 -o "$dir/d.png"
printf 'SolidRect { rect: 1 }' > "$dir/bad.dl"
expect_fail "bad list" "$CLI" dl2png "$dir/bad.dl" --width 2 --height 2 -o "$dir/d.png"
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
# DejaVu Sans Mono advances 1233/2048 em; a space makes no record.
expect_out "pen after a run" "pen 38.898438" sh -c "'$CLI' text-glyphs --font $font --size 16 --x 10 'a b' | tail -1"
expect_out "records" "2" sh -c "'$CLI' text-glyphs --font $font --size 16 'a b' | grep -c -v '^pen'"
expect_fail "no font" "$CLI" text-glyphs --size 16 ab
expect_fail "bad family" "$CLI" text-glyphs --font $font --size 16 --family cursive ab
finish
