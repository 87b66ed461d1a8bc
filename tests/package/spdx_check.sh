#!/bin/sh
# SPDX-License-Identifier: MIT
#
# scripts/spdx.sh on a small tree of each kind of opening: the line lands in
# the opening comment, no line of a "/*" opening moves, --check fails before
# and passes after, a second run changes nothing, and files that are not
# sources are left alone.
#
# usage: spdx_check.sh SPDX_SCRIPT WORK_DIR
set -eu
script=$1 work=$2
rm -rf "$work"
mkdir -p "$work/tree/sub" "$work/want/sub"
t=$work/tree w=$work/want
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

printf '/*\n * bare opening\n */\nint a;\n' >"$t/bare.c"
printf '/* SPDX-License-Identifier: MIT\n * bare opening\n */\nint a;\n' >"$w/bare.c"
printf '/* text on the first line\n * and more */\nint b;\n' >"$t/inline.h"
printf '/* SPDX-License-Identifier: MIT\n * text on the first line\n * and more */\nint b;\n' >"$w/inline.h"
printf '// line comment\nint c;\n' >"$t/sub/line.cpp"
printf '// SPDX-License-Identifier: MIT\n// line comment\nint c;\n' >"$w/sub/line.cpp"
printf '#pragma once\n' >"$t/sub/none.hpp"
printf '/* SPDX-License-Identifier: MIT */\n#pragma once\n' >"$w/sub/none.hpp"
printf '#!/bin/sh\n# a script\necho hi\n' >"$t/run.sh"
printf '#!/bin/sh\n# SPDX-License-Identifier: MIT\n# a script\necho hi\n' >"$w/run.sh"
printf '#!/usr/bin/env bash\necho ci\n' >"$t/sub/run"
printf '#!/usr/bin/env bash\n# SPDX-License-Identifier: MIT\necho ci\n' >"$w/sub/run"
printf 'add_library(x x.c)\n' >"$t/sub/CMakeLists.txt"
printf '# SPDX-License-Identifier: MIT\nadd_library(x x.c)\n' >"$w/sub/CMakeLists.txt"
printf 'all:\n\ttrue\n' >"$t/Makefile"
printf '# SPDX-License-Identifier: MIT\nall:\n\ttrue\n' >"$w/Makefile"
printf 'prefix=/usr\n' >"$t/x.pc.in"
printf '# SPDX-License-Identifier: MIT\nprefix=/usr\n' >"$w/x.pc.in"
printf '# SPDX-License-Identifier: MIT\nset(x 1)\n' >"$t/has.cmake"
cp "$t/has.cmake" "$w/has.cmake"
# not sources: left alone
for f in notes.md data.txt page.3; do
    printf 'text\n' >"$t/$f"
    cp "$t/$f" "$w/$f"
done
chmod +x "$t/run.sh" "$t/sub/run"

if sh "$script" --check "$t" >"$work/check.log" 2>&1; then
    fail "--check passed on a tree without SPDX lines"
fi
n=$(grep -c '^no SPDX line: ' "$work/check.log") || true
[ "$n" = 9 ] || { cat "$work/check.log"; fail "--check listed $n files, want 9"; }
grep -q 'has.cmake\|notes.md' "$work/check.log" && fail "--check listed a file it must not"

sh "$script" "$t" >/dev/null
diff -r "$w" "$t" || fail "the files differ from what the script should make"
[ -x "$t/run.sh" ] && [ -x "$t/sub/run" ] || fail "a script lost its execute bit"
sh "$script" --check "$t" >/dev/null || fail "--check fails after the script ran"

cp -r "$t" "$work/again"
out=$(sh "$script" "$work/again")
diff -r "$t" "$work/again" || fail "a second run changed files"
[ "$out" = "spdx: added the line to 0 files" ] || fail "a second run said: $out"
echo "spdx.sh: openings, --check and a second run as expected"
