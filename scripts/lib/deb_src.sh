# Sourced by the scripts: tarvik_enable_deb_src adds a "Types: deb-src" entry
# for each archive the machine already installs from (deb822 .sources files
# and one-line sources.list entries alike), so that `apt-get source` can
# fetch Debian's sources from the same place; nothing happens when such
# entries exist. Updates the package lists after adding them.
tarvik_enable_deb_src() {
  local dir=/etc/apt/sources.list.d target=/etc/apt/sources.list.d/tarvik-deb-src.sources
  if grep -qs -E '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list "$dir"/*.sources "$dir"/*.list; then
    return 0
  fi
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  local entries
  entries=$(
    for f in "$dir"/*.sources; do
      [[ -f $f ]] || continue
      # Each stanza with "Types: deb" again as deb-src, blank-line separated.
      awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done
    for f in /etc/apt/sources.list "$dir"/*.list; do
      [[ -f $f ]] || continue
      sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f"
    done
  )
  if [[ -z $entries ]]; then
    echo "no Debian archive found in /etc/apt to fetch sources from" >&2
    exit 1
  fi
  # One-line entries cannot go into a .sources file.
  if grep -q '^deb-src ' <<<"$entries"; then
    target=/etc/apt/sources.list.d/tarvik-deb-src.list
  fi
  echo "adding Debian's source archives ($target)" >&2
  printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "$target" >/dev/null
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}
