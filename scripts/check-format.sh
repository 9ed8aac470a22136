#!/usr/bin/env bash
# Fails when a C++ source of the project is not as clang-format (.clang-format) writes it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: every source as clang-format writes it"
