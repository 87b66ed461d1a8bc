#!/bin/sh
# SPDX-License-Identifier: MIT
# The installed package, as users get it (make package-test):
#   1. cmake --install into a temporary prefix;
#   2. a C and a C++ program built outside the source tree against it three
#      ways: find_package(zq), pkg-config, and add_subdirectory / FetchContent
#      of the source tree; each with the shared libraries and the archives;
#      run, their output checked, their dynamic dependencies checked; every
#      example of the documents (README, docs/, CONTRIBUTING.md) and the
#      manual pages built against it and run; docs/ installed in share/doc/zq;
#   3. make demo in a copy of the source tree, then the documents' examples
#      built with CONTRIBUTING.md's source-tree build lines; in the same
#      copy, a plain configure without GoogleTest builds and installs the
#      libraries; the README's quick start in a fresh copy (quickstart.sh);
#   4. the Debian packages (libzqprintf0, libqk0, zq-dev, filestamp) from a
#      build for prefix /usr: what each holds, lintian (no error, no
#      warning), then installed together into a scratch root with dpkg, a
#      program built against them, removed and purged, leaving no file.
#
# usage: tests/package/run.sh [BUILD_DIR]   (default build/release, built)
set -eu

src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build/release}" && pwd)
consumer=$src/tests/package/consumer
jobs=${JOBS:-4}
work=$(mktemp -d "${TMPDIR:-/tmp}/zq-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

say() { printf '== %s\n' "$*"; }
die() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
quiet() { "$@" >"$work/log" 2>&1 || { cat "$work/log"; die "$*"; }; }

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

# check_programs DIR FLAVOUR: DIR holds consumer_c and consumer_cpp, linked
# against the shared libraries or the archives (FLAVOUR shared or static).
check_programs() {
    dir=$1 flavour=$2
    for prog in consumer_c consumer_cpp; do
        exe=$dir/$prog
        [ -x "$exe" ] || die "$exe was not built"
        deps=$(needed "$exe" | tr '\n' ' ')
        case $flavour in
        shared)
            case $deps in *libzqprintf.so.0*) ;; *) die "$exe does not load libzqprintf.so.0: $deps" ;; esac
            case $deps in *libqk.so.0*) ;; *) die "$exe does not load libqk.so.0: $deps" ;; esac ;;
        static)
            case $deps in *libzqprintf*|*libqk*) die "$exe loads a shared zq library: $deps" ;; esac ;;
        esac
        if [ $prog = consumer_c ]; then
            case $deps in *libstdc++*) die "$exe, a C program, loads the C++ runtime: $deps" ;; esac
        fi
        out=$("$exe") || die "$exe exited with $?: $out"
        case $prog in
        consumer_c) want="C $version: [  +42] [0.1000000000000000055511151231257827021182] [ok  ]" ;;
        consumer_cpp) want="C++ $version: [0xff] [2.063] [z]" ;;
        esac
        first=$(printf '%s\n' "$out" | head -n 1)
        [ "$first" = "$want" ] || die "$exe printed '$first', want '$want'"
        printf '%s\n' "$out" | grep -q "1/1 tests passed" || die "$exe: no passing qk report: $out"
    done
    # Its own t_data and test.h beside zq's headers.
    exe=$dir/consumer_own_names
    [ -x "$exe" ] || die "$exe was not built"
    "$exe" || die "$exe: zq_snprintf beside the program's own t_data failed"
    # QK_TEST_CASE tests with main from libqk_main.
    exe=$dir/consumer_cases
    [ -x "$exe" ] || die "$exe was not built"
    out=$("$exe" --no-color) || die "$exe exited with $?: $out"
    printf '%s\n' "$out" | grep -q "strings.spec.c .* \[Ok !\] \.\.\.$" ||
        die "$exe: its three tests (one with a mock) did not run: $out"
    echo "   $dir: $flavour, output checked"
}

# build_consumer DIR FLAVOUR CMAKE_ARGS...: configures and builds the
# consumer project, then checks its programs.
build_consumer() {
    dir=$1 flavour=$2
    shift 2
    static=OFF
    [ "$flavour" = static ] && static=ON
    quiet cmake -S "$consumer" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZQ_USE_STATIC_LIBS=$static "$@"
    quiet cmake --build "$dir" -j "$jobs"
    check_programs "$dir" "$flavour"
}

say "cmake --install into $work/prefix"
prefix=$work/prefix
quiet cmake --install "$build" --prefix "$prefix"
pcdir=$(dirname "$(find "$prefix" -name zqprintf.pc)")
[ -d "$pcdir" ] || die "no zqprintf.pc installed"
version=$(PKG_CONFIG_PATH=$pcdir pkg-config --modversion zqprintf)
grep -q "ZQ_VERSION_STRING \"$version\"" "$prefix/include/zq/zq_version.h" ||
    die "pkg-config says $version, zq_version.h differs"
for f in bin/filestamp include/zq/zq_printf.h include/zq/zq_steps.h \
    include/zq/zq_conversions.h include/zq/zq_float.h include/qk/qk.h share/man/man3/zq_printf.3 \
    share/man/man3/libzq.3 share/man/man3/libqk.3 share/man/man1/filestamp.1 share/doc/zq/LICENSE \
    share/doc/zq/CHANGELOG.md; do
    [ -e "$prefix/$f" ] || die "not installed: $f"
done

for page in "$src"/docs/*.md; do
    [ -f "$prefix/share/doc/zq/${page##*/}" ] || die "not installed: share/doc/zq/${page##*/}"
done
say "headers under include/zq and include/qk only"
top=$(cd "$prefix/include" && echo *)
[ "$top" = "qk zq" ] || die "<prefix>/include holds more than qk/ and zq/: $top"
[ ! -e "$prefix/include/test.h" ] || die "a bare test.h in <prefix>/include"
for f in zq/printf.h zq/libzq.h qk/test.h qk/suite.h qk/qk_lst.h; do
    [ -f "$prefix/include/$f" ] || die "not installed: include/$f"
done
for pc in zqprintf qk; do
    flags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags $pc)
    # shellcheck disable=SC2086
    set -- $flags
    [ $# = 1 ] && [ -d "${1#-I}" ] && [ "$(cd "${1#-I}" && pwd)" = "$prefix/include" ] ||
        die "pkg-config --cflags $pc: '$flags', want -I<prefix>/include alone"
done
# <zq/printf.h> alone: the family, none of the step records or utilities.
printf '#include <zq/printf.h>\nstruct s_data { int x; };\ntypedef int f_floats;\nint zq_strlen;\nint main(void) { return zq_printf("%%s", "") < 0; }\n' \
    >"$work/family.c"
quiet cc -std=c11 -Wall -Werror -I"$prefix/include" -c "$work/family.c" -o "$work/family.o"

say "a manual page for every function of libzqprintf.so"
so=$(find "$prefix" -name libzqprintf.so.0)
mandir=$prefix/share/man
count=0 have_man=1
if ! command -v man >/dev/null 2>&1; then
    have_man=
    sh "$src/scripts/skip.sh" package-test "man finding each function's page (man-db not installed)" ||
        exit 1
fi
for name in $(nm -D --defined-only "$so" | awk '$2 == "T" { print $3 }'); do
    count=$((count + 1))
    [ -f "$mandir/man3/$name.3" ] || die "no manual page installed for $name"
    if [ -n "$have_man" ]; then
        # the page itself or the shared page it sources, rendered
        MANWIDTH=80 man -M "$mandir" 3 "$name" 2>/dev/null | grep -qw "$name" ||
            die "man $name does not show a page that names it"
    fi
done
[ $count -gt 0 ] || die "libzqprintf.so.0 exports no function"
echo "   $count pages"

say "find_package(zq VERSION): the same minor version only while the major is 0"
vdir=$work/version
mkdir -p "$vdir"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(v NONE)\nfind_package(zq ${WANT} CONFIG REQUIRED)\n' \
    >"$vdir/CMakeLists.txt"
major=${version%%.*} rest=${version#*.}
minor=${rest%%.*}
try_version() { cmake -S "$vdir" -B "$vdir/build-$1" -DCMAKE_PREFIX_PATH="$prefix" -DWANT="$1" >"$work/log" 2>&1; }
try_version "$major.$minor" || { cat "$work/log"; die "find_package(zq $major.$minor) fails"; }
if [ "$major" = 0 ]; then
    try_version "0.$((minor + 1))" && die "find_package(zq 0.$((minor + 1))) accepts $version"
    if [ "$minor" -gt 0 ]; then
        try_version "0.$((minor - 1))" && die "find_package(zq 0.$((minor - 1))) accepts $version"
    fi
fi
echo "   $major.$minor accepted, the other minor versions refused"

for flavour in shared static; do
    say "find_package(zq), $flavour"
    build_consumer "$work/find-$flavour" $flavour -DZQ_CONSUME=package -DCMAKE_PREFIX_PATH="$prefix"
done

say "pkg-config"
export PKG_CONFIG_PATH="$pcdir"
libdir=$(pkg-config --variable=libdir zqprintf)
for flavour in shared static; do
    dir=$work/pc-$flavour
    mkdir -p "$dir"
    if [ $flavour = shared ]; then
        libs="$(pkg-config --libs zqprintf qk) -Wl,-rpath,$libdir"
    else
        libs="-Wl,-Bstatic $(pkg-config --libs zqprintf qk) -Wl,-Bdynamic"
    fi
    # shellcheck disable=SC2046,SC2086
    quiet cc -std=c11 -Wall -Werror $(pkg-config --cflags zqprintf qk) "$consumer/consumer.c" $libs \
        -o "$dir/consumer_c"
    # shellcheck disable=SC2046,SC2086
    quiet c++ -std=c++17 -Wall -Werror $(pkg-config --cflags zqprintf qk) "$consumer/consumer.cpp" \
        $libs -o "$dir/consumer_cpp"
    if [ $flavour = shared ]; then
        main_libs="$(pkg-config --libs qk_main) -Wl,-rpath,$libdir"
    else
        main_libs="-Wl,-Bstatic $(pkg-config --libs qk_main) -Wl,-Bdynamic"
    fi
    # shellcheck disable=SC2046,SC2086
    quiet cc -std=c11 -Wall -Werror $(pkg-config --cflags zqprintf qk) -idirafter "$consumer/own" \
        "$consumer/own_names.c" $libs -o "$dir/consumer_own_names"
    # shellcheck disable=SC2046,SC2086
    quiet cc -std=c11 -Wall -Werror $(pkg-config --cflags qk_main) "$consumer/cases.c" $main_libs \
        -Wl,--wrap=getpid -o "$dir/consumer_cases"
    check_programs "$dir" $flavour
done

say "Meson, through pkg-config and through CMake (zq::zq)"
if command -v meson >/dev/null 2>&1 && command -v ninja >/dev/null 2>&1; then
    for method in pkg-config cmake; do
        dir=$work/meson-$method
        quiet env CMAKE_PREFIX_PATH="$prefix" meson setup "$dir" "$src/tests/package/meson" -Dmethod=$method
        quiet meson compile -C "$dir"
        case $(needed "$dir/consumer_c" | tr '\n' ' ') in
        *libzqprintf.so.0*libqk.so.0* | *libqk.so.0*libzqprintf.so.0*) ;;
        *) die "the Meson consumer ($method) does not load both shared libraries" ;;
        esac
        out=$(LD_LIBRARY_PATH=$libdir "$dir/consumer_c") || die "the Meson consumer ($method) exited with $?: $out"
        want="C $version: [  +42] [0.1000000000000000055511151231257827021182] [ok  ]"
        [ "$(printf '%s\n' "$out" | head -n 1)" = "$want" ] || die "the Meson consumer ($method) printed: $out"
        printf '%s\n' "$out" | grep -q "1/1 tests passed" || die "the Meson consumer ($method): no qk report"
        echo "   $method: built, run, output checked"
    done
else
    sh "$src/scripts/skip.sh" package-test "the Meson consumer (meson or ninja not installed)" || exit 1
fi

say "the examples of the documents and the manual pages, against the package"
doc_cflags=$(pkg-config --cflags zqprintf qk)
# The documents include <zq/...> and <qk/...>: a package whose flags name
# include/zq and include/qk themselves needs the folder above them too.
case " $doc_cflags " in
*"/include/zq "*) doc_cflags="$doc_cflags -I$(pkg-config --variable=includedir zqprintf)" ;;
esac
DOC_CFLAGS=$doc_cflags \
    DOC_LIBS="$(pkg-config --libs zqprintf qk) -Wl,-rpath,$libdir" \
    DOC_MAIN_LIBS="$(pkg-config --libs qk_main)" \
    sh "$src/tests/package/doc_examples.sh" "$work/doc-examples" "$src/README.md" "$src"/docs/*.md \
    "$src/CONTRIBUTING.md" "$src"/man/*.[0-9] ||
    die "an example of the documents does not build or run against the installed package"
unset PKG_CONFIG_PATH

# One build tree per way: the second flavour reuses the library's objects.
for way in subdirectory fetchcontent; do
    for flavour in shared static; do
        say "$way of the source tree, $flavour"
        build_consumer "$work/$way" $flavour -DZQ_CONSUME=$way -DZQ_SOURCE_DIR="$src"
    done
done

# A newcomer's copy of the source tree, without the test toolchain.
copy=$work/src
mkdir -p "$copy"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -

say "make demo, then the documents' examples with CONTRIBUTING.md's source-tree build lines"
quiet make -C "$copy" demo JOBS="$jobs"
# The include flags and archives of CONTRIBUTING.md's `cc ... build/release/...`
# lines, used from the top of the tree as it says.
cflags= libs=
for word in $(grep -o 'cc -std=c11 [^`*]*build/release/[^`*]*' "$src/CONTRIBUTING.md"); do
    case $word in
    -I*) case " $cflags " in *" $word "*) ;; *) cflags="$cflags $word" ;; esac ;;
    build/release/*) libs="$libs $word" ;;
    esac
done
[ -n "$libs" ] || die "CONTRIBUTING.md gives no source-tree build line"
# A tree whose build stages no include folder: links stand in for it.
if [ ! -e "$copy/build/release/include/zq/zq_printf.h" ]; then
    echo "   this tree stages no build/release/include: links to the source folders stand in"
    mkdir -p "$copy/build/release/include"
    ln -s ../../../zq_printf "$copy/build/release/include/zq"
    ln -s ../../../testframework/includes "$copy/build/release/include/qk"
    cflags="$cflags -Izq_printf/libzq"
fi
(cd "$copy" && DOC_CFLAGS=$cflags DOC_LIBS=$libs DOC_MAIN_LIBS=build/release/testframework/libqk_main.a \
    sh "$src/tests/package/doc_examples.sh" "$work/doc-source-tree" README.md docs/*.md CONTRIBUTING.md) ||
    die "after make demo, CONTRIBUTING.md's source-tree build lines fail"
# make demo configures build/release without the tests; the release preset
# (the README's command for the native suites) must turn them on again.
(cd "$copy" && quiet cmake --preset release)
grep -q '^ZQ_BUILD_TESTS:BOOL=ON$' "$copy/build/release/CMakeCache.txt" ||
    die "after make demo, cmake --preset release leaves the tests off"

say "a plain configure without GoogleTest and Google Benchmark: the libraries alone"
plain=$copy/build/plain
cmake -S "$copy" -B "$plain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/log" 2>&1 || { cat "$work/log"; die "the configure failed"; }
note=$(grep -c "zq: tests off: GoogleTest not found" "$work/log") || true
[ "$note" = 1 ] || { cat "$work/log"; die "the configure does not say once that the tests are off"; }
quiet cmake --build "$plain" -j "$jobs"
quiet cmake --install "$plain" --prefix "$work/plain-prefix"
for f in libzqprintf.a libqk.a libzqprintf.so.0 zq_printf.h qk.h filestamp zqprintf.pc; do
    [ -n "$(find "$work/plain-prefix" -name "$f" -print -quit)" ] || die "without GoogleTest, not installed: $f"
done
echo "   configured, built and installed without the tests; the configure said so"

say "the README's quick start in a fresh copy of the tree"
sh "$src/tests/package/quickstart.sh" "$src" >"$work/log" 2>&1 || { cat "$work/log"; die "the README's quick start"; }
cat "$work/log"

say "the Debian packages: a build for prefix /usr (the deb preset), cpack -G DEB"
debbuild=$work/deb-build
quiet cmake -S "$src" -B "$debbuild" --preset deb
quiet cmake --build "$debbuild" -j "$jobs"
(cd "$debbuild" && quiet cpack -G DEB -B "$work/deb")
for p in libzqprintf0 libqk0 zq-dev filestamp; do
    [ -f "$work/deb/${p}_${version}_$(dpkg --print-architecture).deb" ] || die "cpack made no package $p"
done
debs=$(ls "$work"/deb/*.deb)
[ "$(echo "$debs" | wc -l)" = 4 ] || die "cpack made other packages than the four: $debs"
# What goes where: the shared libraries alone in their packages, in the
# multiarch folder; everything a build needs in zq-dev.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
contents() { dpkg-deb -c "$work/deb/${1}_${version}_"*.deb | awk '{ print $6 }' | sed 's|^\./||' | grep -v '^$'; }
for lib in zqprintf qk; do
    files=$(contents lib${lib}0 | grep -v '/$' | sort | tr '\n' ' ')
    want="usr/lib/$multiarch/lib$lib.so.0 usr/lib/$multiarch/lib$lib.so.$version usr/share/doc/lib${lib}0/changelog.gz usr/share/doc/lib${lib}0/copyright "
    [ "$files" = "$want" ] || die "lib${lib}0 holds: $files; want: $want"
done
for f in usr/include/zq/zq_printf.h usr/include/zq/printf.h usr/include/qk/qk.h \
    "usr/lib/$multiarch/libzqprintf.a" "usr/lib/$multiarch/libqk_main.a" "usr/lib/$multiarch/libqk.so" \
    "usr/lib/$multiarch/pkgconfig/zqprintf.pc" "usr/lib/$multiarch/cmake/zq/zqConfig.cmake" \
    usr/share/man/man3/zq_printf.3.gz usr/share/man/man3/zq_strjoin.3.gz usr/share/doc/zq/LICENSE \
    usr/share/doc/zq-dev/copyright; do
    contents zq-dev | grep -qx "$f" || die "zq-dev does not hold $f"
done
for f in usr/bin/filestamp usr/share/man/man1/filestamp.1.gz usr/share/doc/filestamp/copyright; do
    contents filestamp | grep -qx "$f" || die "filestamp does not hold $f"
done
for deb in $debs; do
    dpkg-deb --field "$deb" Package Version Section Depends | tr '\n' ' ' | sed 's/^/   /'
    echo
done

say "lintian"
if command -v lintian >/dev/null 2>&1; then
    # every tag of severity warning or error fails (informational ones are shown)
    lintian --fail-on error,warning --tag-display-limit 0 $debs >"$work/lintian.log" 2>&1 ||
        { cat "$work/lintian.log"; die "lintian reports errors or warnings"; }
    grep -v 'root privileges' "$work/lintian.log" | sed 's/^/   /' || true
    echo "   no error, no warning"
else
    sh "$src/scripts/skip.sh" package-test "lintian over the Debian packages (lintian not installed)" || exit 1
fi

if [ "$(id -u)" -ne 0 ]; then
    # a skip noted for the end of make test; under CI a failure
    sh "$src/scripts/skip.sh" package-test "installing the .deb packages with dpkg (needs root)" || exit 1
    exit 0
fi
say "dpkg -i into a scratch root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
# The scratch root's database knows the machine's C library, the packages'
# one outside dependency.
dpkg-query -s libc6 >"$root/var/lib/dpkg/status"
touch "$root/var/lib/dpkg/info/libc6:$(dpkg --print-architecture).list"
# shellcheck disable=SC2086
quiet dpkg --root="$root" -i $debs
for p in libzqprintf0 libqk0 zq-dev filestamp; do
    dpkg-query --root="$root" -W -f='${Status}\n' $p | grep -q "install ok installed" ||
        die "dpkg does not list $p as installed"
done
build_consumer "$work/deb-shared" shared -DZQ_CONSUME=package -DCMAKE_PREFIX_PATH="$root/usr"
build_consumer "$work/deb-static" static -DZQ_CONSUME=package -DCMAKE_PREFIX_PATH="$root/usr"
"$root/usr/bin/filestamp" "$root/usr/bin/filestamp" | grep -qE '^[0-9]+/[0-9]{14}$' ||
    die "filestamp from its package"
# The compressed pages read by man, the links of the alias pages too.
if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -M "$root/usr/share/man" 3 zq_strjoin 2>/dev/null | grep -qw zq_strjoin ||
        die "man zq_strjoin does not show its page from the package"
fi

say "dpkg -r and -P"
quiet dpkg --root="$root" -r zq-dev filestamp libqk0 libzqprintf0
left=$(find "$root/usr" ! -type d 2>/dev/null | head -n 5)
[ -z "$left" ] || die "dpkg -r left files: $left"
quiet dpkg --root="$root" -P zq-dev filestamp libqk0 libzqprintf0
for p in libzqprintf0 libqk0 zq-dev filestamp; do
    if dpkg-query --root="$root" -W $p >/dev/null 2>&1; then
        die "dpkg still knows $p after purging"
    fi
done
echo "   removed and purged: no file left"
echo "package test passed"
