# Sourced by the install tests: a scratch folder of their own (removed at exit) with the game's
# data folder inside it, and the installed program's runs from a folder outside every tree.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$scratch/elsewhere"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# play_city PREFIX: PREFIX/bin/freerun plays 60 headless frames of the city, and all 60 happen.
play_city() {
  (cd "$scratch/elsewhere" && "$1/bin/freerun" --headless --scene city --frames 60 \
    --trace "$scratch/trace.jsonl" --watch Player:transform.position) ||
    fail "$1/bin/freerun did not play the city"
  [ "$(wc -l <"$scratch/trace.jsonl")" -eq 60 ] || fail "$1/bin/freerun played no 60 frames"
}

# fails_naming PREFIX TEXT: the city does not start, and the error names TEXT.
fails_naming() {
  local out="$scratch/error.txt"
  if (cd "$scratch/elsewhere" && "$1/bin/freerun" --headless --scene city --frames 1) 2>"$out"; then
    fail "$1/bin/freerun started without $2"
  fi
  grep -qF "$2" "$out" || fail "the error does not name $2: $(cat "$out")"
}
