#!/bin/sh
# tools/install-deps against a stand-in package database: a machine that also holds the arm64
# builds of the libraries (a multiarch system, as after tools/cross-check), where dpkg-query
# reports a package installed for both architectures once per architecture. Nothing may be
# installed there; a package that is truly missing still is, alone.
#   install_deps_run.sh <source tree> <case: multiarch | one-missing>
set -u
tree=$1 case=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missing=__none__
[ "$case" = one-missing ] && missing=openssl

# dpkg-query -W -f='${Status}' NAME[:ARCH]: Architecture "all" packages exist once, without
# an architecture of their own; every other package is installed for amd64 and arm64.
cat >"$work/dpkg-query" <<SH
#!/bin/sh
for a; do p=\$a; done
name=\${p%%:*}
case "\$name" in $missing) echo "dpkg-query: no packages found matching \$p" >&2; exit 1 ;; esac
case "\$name" in
  libglm-dev|nlohmann-json3-dev|libtweeny-dev|fonts-*)
    [ "\$name" = "\$p" ] || { echo "dpkg-query: no packages found matching \$p" >&2; exit 1; }
    printf 'install ok installed' ;;
  *) if [ "\$name" = "\$p" ]; then printf 'install ok installed%.0s' 1 2; else printf 'install ok installed'; fi ;;
esac
SH
printf '#!/bin/sh\n[ "$1" = --print-architecture ] && echo amd64\n' >"$work/dpkg"
printf '#!/bin/sh\necho "$*" >>"%s/apt-calls"\n' "$work" >"$work/apt-get"
cp "$work/apt-get" "$work/sudo"
chmod +x "$work/dpkg-query" "$work/dpkg" "$work/apt-get" "$work/sudo"

out=$(PATH="$work:$PATH" bash "$tree/tools/install-deps" 2>&1)
status=$?
calls=$(grep -c install "$work/apt-calls" 2>/dev/null)
fail() { echo "$case: $1"; echo "$out"; [ -f "$work/apt-calls" ] && cat "$work/apt-calls"; exit 1; }
[ "$status" -eq 0 ] || fail "exit status $status"
case $case in
  multiarch)
    [ -z "$out" ] || fail "it printed something on a complete system"
    [ "${calls:-0}" -eq 0 ] || fail "it called apt-get on a complete system" ;;
  one-missing)
    [ "$out" = "Installing: openssl" ] || fail "expected \"Installing: openssl\""
    grep -q -- '--no-install-recommends openssl$' "$work/apt-calls" || fail "openssl was not installed alone" ;;
esac
echo "ok: $case"
