#!/usr/bin/env bash
# scripts/setup.sh's messages in fake environments: fake id, dpkg-query, apt-get, sudo and
# cmake on a PATH of their own, with and without a terminal. Each case gives the exact
# transcript (stdout and stderr together) and the exit status.
#   setup_messages.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
src=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/project/scripts" "$scratch/bin"
cp "$src/scripts/setup.sh" "$scratch/project/scripts/"
bin=$scratch/bin
for tool in bash env sed grep fold dirname nproc cat script setsid; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
fake() { # name, body
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
fake id '[ "$1" = -u ] && echo "$FAKE_UID"'
# Every package is installed but the two in FAKE_MISSING.
fake dpkg-query '
shift 2 # -W -f=FORMAT
status=0
for p; do
  case " $FAKE_MISSING " in
    *" $p "*) echo "dpkg-query: no packages found matching $p" >&2; status=1 ;;
    *) echo "$p install ok installed" ;;
  esac
done
exit $status'
fake apt-get '
if [ "$1" = install ] && [ "$2" = --print-uris ]; then
  case $FAKE_SIZES in
    yes) echo "Need to get 284 MB of archives." ;;
    cached) echo "Need to get 119 MB/284 MB of archives." ;;
    *) exit 100 ;;
  esac
  echo "After this operation, 1,100 MB of additional disk space will be used."
  exit 0
fi
echo "apt-get $* (uid $FAKE_UID)"
[ "$1" = update ] && exit "$FAKE_UPDATE_STATUS"
exit 0'
fake cmake 'exit 0'
# sudo: "cached" runs commands at once, "password" asks and is given it, "refused" asks and fails.
sudo_body='
if [ "$1" = -n ]; then [ "$FAKE_SUDO" = cached ]; exit; fi
if [ "$1" = -v ]; then
  [ "$FAKE_SUDO" = cached ] && exit 0
  echo "[sudo] password for player:"
  [ "$FAKE_SUDO" = password ] && exit 0
  echo "Sorry, user player may not run sudo on velmora."
  exit 1
fi
FAKE_UID=0 exec "$@"'

failures=0
# case NAME UID SUDO(none|cached|password|refused) TERMINAL(yes|no) SIZES UPDATE_STATUS STATUS
# with the expected transcript on stdin.
case_() {
  local name=$1 expected got status
  expected="$(cat)
status $7"
  rm -f "$bin/sudo"
  [ "$3" = none ] || fake sudo "$sudo_body"
  local run=(env PATH="$bin" FAKE_UID="$2" FAKE_SUDO="$3" FAKE_SIZES="$5" FAKE_UPDATE_STATUS="$6"
             FAKE_MISSING="cmake qt6-base-dev")
  if [ "$4" = yes ]; then
    # A terminal of its own (a pseudo-terminal), which turns line ends into CR LF.
    got=$("${run[@]}" script -qec "$scratch/project/scripts/setup.sh" /dev/null </dev/null |
            tr -d '\r'; echo "status ${PIPESTATUS[0]}")
  else
    # A session of its own, without a controlling terminal.
    got=$("${run[@]}" setsid -w "$scratch/project/scripts/setup.sh" </dev/null 2>&1; echo "status $?")
  fi
  if [ "$got" = "$expected" ]; then
    echo "PASS: $name"
  else
    echo "FAIL: $name (< expected, > got)"
    diff <(echo "$expected") <(echo "$got") || true
    failures=$((failures + 1))
  fi
}

case_ "root, sizes known" 0 none no yes 0 0 <<'EOF'
Velmora needs these Debian packages, which are not installed:
  cmake qt6-base-dev
They are installed with:
  apt-get update
  apt-get install --no-install-recommends cmake qt6-base-dev
This downloads 284 MB and takes 1,100 MB of disk space (apt-get's figures, before it
updates its package lists).
apt-get update -q (uid 0)
apt-get install -y -q --no-install-recommends cmake qt6-base-dev (uid 0)
EOF

case_ "root, no package lists yet" 0 none no no 0 0 <<'EOF'
Velmora needs these Debian packages, which are not installed:
  cmake qt6-base-dev
They are installed with:
  apt-get update
  apt-get install --no-install-recommends cmake qt6-base-dev
apt-get cannot tell the download size before it updates its package lists.
apt-get update -q (uid 0)
apt-get install -y -q --no-install-recommends cmake qt6-base-dev (uid 0)
EOF

case_ "root, some packages in apt's cache" 0 none no cached 0 0 <<'EOF'
Velmora needs these Debian packages, which are not installed:
  cmake qt6-base-dev
They are installed with:
  apt-get update
  apt-get install --no-install-recommends cmake qt6-base-dev
This downloads 119 MB and takes 1,100 MB of disk space (apt-get's figures, before it
updates its package lists).
apt-get update -q (uid 0)
apt-get install -y -q --no-install-recommends cmake qt6-base-dev (uid 0)
EOF

case_ "user, no sudo" 1000 none yes yes 0 1 <<'EOF'
Velmora needs these Debian packages, which are not installed:
  cmake qt6-base-dev
They are installed with:
  sudo apt-get update
  sudo apt-get install --no-install-recommends cmake qt6-base-dev
This downloads 284 MB and takes 1,100 MB of disk space (apt-get's figures, before it
updates its package lists).
error: installing packages needs root rights, and sudo is not installed.
Run these commands as root, then run this script again:
  apt-get update
  apt-get install --no-install-recommends cmake qt6-base-dev
EOF

case_ "user, sudo needs a password, no terminal" 1000 password no yes 0 1 <<'EOF'
Velmora needs these Debian packages, which are not installed:
  cmake qt6-base-dev
They are installed with:
  sudo apt-get update
  sudo apt-get install --no-install-recommends cmake qt6-base-dev
This downloads 284 MB and takes 1,100 MB of disk space (apt-get's figures, before it
updates its package lists).
error: installing packages needs root rights; sudo needs a password, and there is
no terminal to ask for it. Run these commands as root, or this script in a
terminal, then run this script again:
  apt-get update
  apt-get install --no-install-recommends cmake qt6-base-dev
EOF

case_ "user, sudo refused" 1000 refused yes yes 0 1 <<'EOF'
Velmora needs these Debian packages, which are not installed:
  cmake qt6-base-dev
They are installed with:
  sudo apt-get update
  sudo apt-get install --no-install-recommends cmake qt6-base-dev
This downloads 284 MB and takes 1,100 MB of disk space (apt-get's figures, before it
updates its package lists).
sudo asks for your password to install them.
[sudo] password for player:
Sorry, user player may not run sudo on velmora.
error: sudo failed (a wrong password, or this user may not use sudo), so nothing
was installed. Run these commands as root, then run this script again:
  apt-get update
  apt-get install --no-install-recommends cmake qt6-base-dev
EOF

case_ "user, sudo given the password" 1000 password yes yes 0 0 <<'EOF'
Velmora needs these Debian packages, which are not installed:
  cmake qt6-base-dev
They are installed with:
  sudo apt-get update
  sudo apt-get install --no-install-recommends cmake qt6-base-dev
This downloads 284 MB and takes 1,100 MB of disk space (apt-get's figures, before it
updates its package lists).
sudo asks for your password to install them.
[sudo] password for player:
apt-get update -q (uid 0)
apt-get install -y -q --no-install-recommends cmake qt6-base-dev (uid 0)
EOF

case_ "user, sudo cached, apt-get update fails" 1000 cached no yes 100 1 <<'EOF'
Velmora needs these Debian packages, which are not installed:
  cmake qt6-base-dev
They are installed with:
  sudo apt-get update
  sudo apt-get install --no-install-recommends cmake qt6-base-dev
This downloads 284 MB and takes 1,100 MB of disk space (apt-get's figures, before it
updates its package lists).
apt-get update -q (uid 0)
error: apt-get update failed (see its message above); nothing was installed.
EOF

rm -rf "$scratch"
[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "PASS"
