#!/bin/sh
# A client folder of many listed entries, written by the host in one go (the
# same through Wine, a file at a time, took 34 s on a loaded machine):
#   make_listed_install.sh <folder> <files> <folders> <done>
# <files> single files "pack/g<n>/<i>.bin", 200 to a folder, each listed on
# its own; <folders> folders "tree/d<n>" (two files and a subfolder with a
# third), each listed whole; then "pack" itself. The list is written as
# <folder>/uninstall.dat, and <done> says "ok <entries>" at the end, or
# "failed" when anything could not be written.
folder=$1 files=$2 folders=$3 done=$4
make() {
  set -e
  cd "$folder"
  exec 3>uninstall.dat
  printf '[' >&3
  i=0
  while [ "$i" -lt "$files" ]; do
    g=$((i / 200))
    [ $((i % 200)) != 0 ] || mkdir -p "pack/g$g"
    printf x > "pack/g$g/$i.bin"
    printf '{"name":"pack\\\\g%d\\\\%d.bin"},' "$g" "$i" >&3
    i=$((i + 1))
  done
  d=0
  while [ "$d" -lt "$folders" ]; do
    mkdir -p "tree/d$d/deep"
    printf x > "tree/d$d/a.png"
    printf x > "tree/d$d/b.png"
    printf x > "tree/d$d/deep/c.png"
    printf '{"name":"tree\\\\d%d"},' "$d" >&3
    d=$((d + 1))
  done
  printf '{"name":"pack"}]' >&3
  exec 3>&-
}
# In a subshell of its own, where -e holds (an "if" would suspend it).
(make)
if [ $? = 0 ]; then
  echo "ok $((files + folders + 1))" > "$done.partial"
else
  echo failed > "$done.partial"
fi
mv -f "$done.partial" "$done"
