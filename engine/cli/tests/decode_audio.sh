# ombrix-cli decode-audio: FLAC files made by Debian's flac at every level,
# block size and sample width, and WAV variants made by sox, decoded as
# decodeAudioData decodes them and compared exactly with the tools' own
# reading (flac -d, then sox to 32-bit floats, which divides by 2^(bits-1));
# resampling with --rate; the failures and their one message.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
msg="decodeAudioData: unsupported or malformed audio data"

printf 'RIFF\0\0\0\0WAVE' > "$tmp/short.wav"
printf 'fLaC' > "$tmp/bare.flac"
printf 'OggS\0\2' > "$tmp/bad.ogg"
for f in short.wav bare.flac bad.ogg; do
  expect_fail "$f fails" "$CLI" decode-audio "$tmp/$f" -o "$tmp/x.wav"
  [ "$("$CLI" decode-audio "$tmp/$f" -o "$tmp/x.wav" 2>&1)" = "$msg" ] ||
    { echo "FAIL $f message"; fails=$((fails+1)); }
done
expect_fail "missing -o" "$CLI" decode-audio "$tmp/bare.flac"
expect_fail "bad --rate" "$CLI" decode-audio "$tmp/bare.flac" --rate fast -o "$tmp/x.wav"

if command -v sox >/dev/null; then
  # Exactly equal floats: the tool's reading against ours.
  same() {
    cmp -s "$1" "$2" || { echo "FAIL $3: samples differ"; fails=$((fails+1)); }
    rm -f "$1" "$2"  # a failed decode must not compare the last run's output
  }
  sox -n -r 44100 -c 2 -b 16 "$tmp/s16.wav" synth 1.5 sine 440 pinknoise vol 0.6
  sox -n -r 48000 -c 1 -b 24 "$tmp/m24.wav" synth 1 sine 1000 whitenoise vol 0.5
  sox -n -r 22050 -c 2 -b 8 "$tmp/s8.wav" synth 1 sine 300 brownnoise vol 0.4
  sox -n -r 8000 -c 1 -b 16 "$tmp/quiet.wav" synth 1 sine 100 vol 0
  # WAV variants: u8, s16, s24, s32, float, and WAVE_FORMAT_EXTENSIBLE.
  for v in "-b 8 -e unsigned-integer" "-b 16 -e signed-integer" "-b 24 -e signed-integer" \
           "-b 32 -e signed-integer" "-b 32 -e floating-point" "-b 24 -e signed-integer -c 3"; do
    # shellcheck disable=SC2086
    sox "$tmp/s16.wav" $v "$tmp/v.wav" 2>/dev/null || sox "$tmp/s16.wav" $v "$tmp/v.wav" remix 1 2 1
    sox "$tmp/v.wav" -t f32 "$tmp/ref.raw"
    "$CLI" decode-audio "$tmp/v.wav" --f32le -o "$tmp/ours.raw" >/dev/null
    same "$tmp/ref.raw" "$tmp/ours.raw" "wav $v"
  done
  expect_out "wav size line" "2x66150@44100" "$CLI" decode-audio "$tmp/s16.wav" -o "$tmp/x.wav"
  if command -v flac >/dev/null; then
    for src in s16 m24 s8 quiet; do
      for level in 0 1 2 3 4 5 6 7 8; do
        for block in 192 576 1152 4096 16384; do
          [ "$src" = s16 ] || [ "$level" = 0 ] || [ "$level" = 5 ] || [ "$level" = 8 ] || continue
          flac -s -f -"$level" -b "$block" "$tmp/$src.wav" -o "$tmp/t.flac" 2>/dev/null || continue
          flac -s -d -f "$tmp/t.flac" -o "$tmp/ref.wav"
          sox "$tmp/ref.wav" -t f32 "$tmp/ref.raw"
          "$CLI" decode-audio "$tmp/t.flac" --f32le -o "$tmp/ours.raw" >/dev/null
          same "$tmp/ref.raw" "$tmp/ours.raw" "flac $src -$level -b $block"
        done
      done
    done
    # Stereo decorrelation forced each way, and a cut file failing whole.
    for mode in "-m" "-M" "--no-mid-side"; do
      flac -s -f -5 $mode "$tmp/s16.wav" -o "$tmp/t.flac"
      flac -s -d -f "$tmp/t.flac" -o "$tmp/ref.wav"; sox "$tmp/ref.wav" -t f32 "$tmp/ref.raw"
      "$CLI" decode-audio "$tmp/t.flac" --f32le -o "$tmp/ours.raw" >/dev/null
      same "$tmp/ref.raw" "$tmp/ours.raw" "flac $mode"
    done
    # FLAC in Ogg: the same samples as the tool's own decode of the Ogg file.
    for src in s16 m24 s8; do
      for level in 0 5 8; do
        flac -s -f --ogg -"$level" "$tmp/$src.wav" -o "$tmp/t.oga" 2>/dev/null || continue
        flac -s -d -f "$tmp/t.oga" -o "$tmp/ref.wav"; sox "$tmp/ref.wav" -t f32 "$tmp/ref.raw"
        "$CLI" decode-audio "$tmp/t.oga" --f32le -o "$tmp/ours.raw" >/dev/null
        same "$tmp/ref.raw" "$tmp/ours.raw" "ogg flac $src -$level"
      done
    done
    head -c 20000 "$tmp/t.flac" > "$tmp/cut.flac"
    flac -s -f -5 --no-seektable "$tmp/s16.wav" -o "$tmp/t.flac"
    expect_fail "a cut stream fails" "$CLI" decode-audio "$tmp/cut.flac" -o "$tmp/x.wav"
    # 48 kHz into 44.1 kHz keeps the duration: 1 s stays 1 s.
    flac -s -f "$tmp/m24.wav" -o "$tmp/m24.flac" 2>/dev/null
    expect_out "resampled size line" "1x44100@44100" "$CLI" decode-audio "$tmp/m24.flac" --rate 44100 -o "$tmp/x.wav"
  fi
fi
finish
