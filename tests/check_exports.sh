#!/usr/bin/env bash
# The shared library must export the ten functions of the interface and nothing else.
set -euo pipefail
lib="$1"
expected="OutputClose OutputComplete OutputFlush OutputFormFeed OutputInit OutputInitPart OutputInitTwo OutputOpen OutputProduce OutputProduceTwo"
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtDdBbRrVvWwiu]$/ {print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ"
  echo "expected: $expected"
  echo "actual:   $actual"
  exit 1
fi
echo "exports: $actual"
