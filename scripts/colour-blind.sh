#!/usr/bin/env bash
# Shows a picture as a player with red-green colour blindness sees it, to check that what must be told
# apart (the loop groups) stays apart without colour: the standard physiological simulation (2009) of full
# deuteranopia (the default) or protanopia, at full severity, applied in linear light with ImageMagick.
#
#   scripts/colour-blind.sh screenshot.png seen.png [deuteranopia|protanopia]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 IN.png OUT.png [deuteranopia|protanopia]" >&2
  exit 2
fi
case "${3:-deuteranopia}" in
  deuteranopia) matrix="0.367322 0.860646 -0.227968 0.280085 0.672501 0.047413 -0.011820 0.042940 0.968881" ;;
  protanopia) matrix="0.152286 1.052583 -0.204868 0.114503 0.786281 0.099216 -0.003882 -0.048116 1.051998" ;;
  *)
    echo "$0: no simulation named \"$3\" (deuteranopia or protanopia)" >&2
    exit 2
    ;;
esac
# The matrices work on linear light: out of sRGB first, back into it after.
convert "$1" -colorspace RGB -color-matrix "$matrix" -colorspace sRGB "$2"
