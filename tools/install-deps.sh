#!/usr/bin/env bash
# Installs the Debian packages the build needs, skipping those already present, then the
# viewer's npm packages from its lockfile into viewer/node_modules (which git ignores).
set -euo pipefail
# fonts-dejavu-core: the font the pictures are captioned in, so that every machine draws the same.
# ocl-icd-opencl-dev, opencl-c-headers, pocl-opencl-icd: the OpenCL loader, its headers and a
# runtime on the CPU, on which the GPU override is built and tested.
packages=(cmake g++ make pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev libtinyobjloader-dev libcli11-dev libcairo2-dev fonts-dejavu-core
          python3 python3-dev pybind11-dev python3-numpy python3-pytest
          libsleef-dev valgrind clang libclang-rt-14-dev
          libcpp-httplib-dev chromium
          ocl-icd-opencl-dev opencl-c-headers pocl-opencl-icd)
# Node and npm for the viewer's page and its browser test: Debian's, unless the machine has
# its own (a Node distribution's nodejs brings npm and conflicts with Debian's npm).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root, or install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The lockfile pins every package with its checksum; nothing is fetched when they are in place.
viewer="$(dirname "$0")/../viewer"
if [ ! -f "$viewer/node_modules/.package-lock.json" ] || [ "$viewer/package-lock.json" -nt "$viewer/node_modules/.package-lock.json" ]; then
  (cd "$viewer" && npm ci --no-audit --no-fund --loglevel=error)
fi
