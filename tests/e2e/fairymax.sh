#!/bin/sh
# Fairy-Max as xboard's opponent engine. Debian's Fairy-Max 5.0b crashes on the
# "computer" command that xboard sends when both players are engines (8 times in 10
# in a plain pipe), so that one line is kept from it; everything else passes through.
grep --line-buffered -vx 'computer' | exec /usr/games/fairymax "$@"
