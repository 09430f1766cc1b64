#!/usr/bin/env bash
# Prepares this machine for Orvela - Fotolivro and builds it.
#   ./preparar.sh           installs what is missing and builds
#   ./preparar.sh exemplo   ... then makes the PDF of the sample session
#   ./preparar.sh testes    ... then runs every test
#   ./preparar.sh bench     ... then runs the benchmarks (bench/README.md)
#   ./preparar.sh pacote    builds only what is installed and makes
#                           build/orvela_VERSION_amd64.deb
set -euo pipefail
raiz=$(cd "$(dirname "$0")" && pwd)
cd "$raiz"

pacotes=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n libgl-dev
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libharfbuzz-dev libharfbuzz-subset0
  libopencv-dev opencv-data
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libtiff-dev libwebp-dev libfreetype-dev
  liblcms2-dev libgs-common libexiv2-dev
  nlohmann-json3-dev libsodium-dev
  fonts-dejavu-core
  qpdf poppler-utils python3
  groff-base dpkg-dev desktop-file-utils shared-mime-info strace
)
# What the tests read the program's files with: exiftool writes the catalogue
# metadata the tests start from and reads the sidecars back; pypdf ticks proofs and
# reads the formats' boxes; Ghostscript opens the print PDF. Then the checks beside
# the tests (tools/verificar.sh).
pacotes_testes=(libimage-exiftool-perl python3-pypdf ghostscript git clang-format-14 clang-tidy-14)
pacotes_bench=(libjpeg-turbo-progs libvips-tools imagemagick libimage-exiftool-perl time python3-pypdf)

instalar() {
  local faltam=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltam+=("$p")
  done
  [ ${#faltam[@]} -eq 0 ] && return 0
  echo "Instalando: ${faltam[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${faltam[@]}"
}

acao=${1:-compilar}
instalar "${pacotes[@]}"
[ "$acao" = testes ] && instalar "${pacotes_testes[@]}"
[ "$acao" = bench ] && instalar "${pacotes_bench[@]}"

nucleos=$(nproc 2>/dev/null || echo 2)
# Optimised without debug information: a quarter less to compile on a first run, and
# nobody steps through this build (developers configure a build of their own).
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DORVELA_WERROR="${ORVELA_WERROR:-OFF}" >/dev/null
# The sample needs the program alone; the tests and benchmarks are built when asked for.
alvos=()
[ "$acao" = pacote ] && alvos=(--target orvela_instalavel)
[ "$acao" = exemplo ] && alvos=(--target orvela)
# The tests' checks need only the configured build: they run beside the build, so on
# two cores they cost about half their own time (clang-tidy: ~2 min alone).
verificacao=
if [ "$acao" = testes ]; then
  tools/verificar.sh formato
  tools/verificar.sh tidy &
  verificacao=$!
fi
cmake --build build -j"$nucleos" "${alvos[@]}"
if [ -n "$verificacao" ]; then wait "$verificacao"; fi

case "$acao" in
  compilar) ;;
  exemplo)
    ./build/orvela exemplos/ensaio-demo --sobrescrever ;;
  testes)
    ctest --test-dir build --output-on-failure -j"$nucleos" ;;
  bench)
    bench/executar.sh ;;
  pacote)
    (cd build && cpack)
    ls build/orvela_*_amd64.deb ;;
  *) echo "uso: ./preparar.sh [exemplo|testes|bench|pacote]" >&2; exit 2 ;;
esac
