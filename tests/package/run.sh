#!/bin/sh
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
#   4. cpack -G DEB, the .deb installed into a scratch root with dpkg, a
#      program built against it, then removed and purged, leaving no file.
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
    share/man/man3/libzq.3 share/man/man3/libqk.3 share/man/man1/filestamp.1; do
    [ -e "$prefix/$f" ] || die "not installed: $f"
done

for page in "$src"/docs/*.md; do
    [ -f "$prefix/share/doc/zq/${page##*/}" ] || die "not installed: share/doc/zq/${page##*/}"
done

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
    quiet cc -std=c11 -Wall -Werror $(pkg-config --cflags qk_main) "$consumer/cases.c" $main_libs \
        -Wl,--wrap=getpid -o "$dir/consumer_cases"
    check_programs "$dir" $flavour
done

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

say "cpack -G DEB"
(cd "$build" && quiet cpack -G DEB -B "$work/deb")
deb=$(ls "$work"/deb/*.deb)
dpkg-deb --info "$deb" | grep -E "Package|Version|Depends" | sed 's/^/   /'

if [ "$(id -u)" -ne 0 ]; then
    # a skip noted for the end of make test; under CI a failure
    sh "$src/scripts/skip.sh" package-test "installing the .deb with dpkg (needs root)" || exit 1
    exit 0
fi
say "dpkg -i into a scratch root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
# The scratch root's database knows the machine's C library, the package's
# one dependency.
dpkg-query -s libc6 >"$root/var/lib/dpkg/status"
touch "$root/var/lib/dpkg/info/libc6:$(dpkg --print-architecture).list"
quiet dpkg --root="$root" -i "$deb"
dpkg-query --root="$root" -W -f='${Status}\n' zq | grep -q "install ok installed" ||
    die "dpkg does not list zq as installed"
for f in usr/include/zq/zq_printf.h usr/include/qk/qk.h usr/bin/filestamp \
    usr/share/man/man3/zq_printf.3 usr/share/man/man3/zq_strjoin.3 usr/share/man/man1/filestamp.1; do
    [ -e "$root/$f" ] || die "the .deb did not install $f"
done
[ -n "$(find "$root/usr" -name 'libzqprintf.so.0')" ] || die "the .deb did not install libzqprintf.so.0"
[ -n "$(find "$root/usr" -name 'zqConfig.cmake')" ] || die "the .deb did not install zqConfig.cmake"
build_consumer "$work/deb-shared" shared -DZQ_CONSUME=package -DCMAKE_PREFIX_PATH="$root/usr"
"$root/usr/bin/filestamp" "$deb" | grep -qE '^[0-9]+/[0-9]{14}$' || die "filestamp from the .deb"

say "dpkg -r and -P"
quiet dpkg --root="$root" -r zq
left=$(find "$root/usr" ! -type d 2>/dev/null | head -n 5)
[ -z "$left" ] || die "dpkg -r left files: $left"
quiet dpkg --root="$root" -P zq
if dpkg-query --root="$root" -W zq >/dev/null 2>&1; then
    die "dpkg still knows zq after purging"
fi
echo "   removed and purged: no file left"
echo "package test passed"
