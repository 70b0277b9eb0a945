#!/usr/bin/env bash
# Lays out a run folder from a build tree: the programs, the shipped files, and, only when
# absent, the settings file and the installed store. An existing store or settings file is
# never touched: it holds the user's data.
set -euo pipefail
build=$1
run=$2
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Every folder the programs use under the run folder, made here because git keeps no empty
# folder: the ones they offer in their dialogs (backups, pictures, speech, play lists, media) and
# yzlib/arther, where the weather page is written (the programs never make a folder themselves).
mkdir -p "$run/yzlib" "$run/yzlib/arther"
mkdir -p "$run/databak" "$run/图片输出" "$run/语音输出" "$run/pley" "$run/多媒体文件"
[ -x "$build/notebook/yzbox" ] && install -m 755 "$build/notebook/yzbox" "$run/yzbox"
# The web pages' engine, which yzbox loads from its own folder when a page first shows, and Qt
# Multimedia, which it loads from there when a medium first opens or a reading first starts.
[ -f "$build/notebook/libyzwebengine.so" ] && install -m 755 "$build/notebook/libyzwebengine.so" "$run/libyzwebengine.so"
[ -f "$build/notebook/libyzmultimedia.so" ] && install -m 755 "$build/notebook/libyzmultimedia.so" "$run/libyzmultimedia.so"
[ -x "$build/calculator/yzcounter" ] && install -m 755 "$build/calculator/yzcounter" "$run/yzlib/yzcounter"

# Shipped files: copied over on each run (they are ours, not the user's).
if [ -d "$top/tools/runfolder" ]; then
  cp -r --no-preserve=ownership "$top/tools/runfolder/." "$run/"
fi

# Settings of the implementation: made once, owner-only.
if [ ! -e "$run/yzlib/yzbox.ini" ] && [ -x "$build/tools/yzinstall" ]; then
  "$build/tools/yzinstall" settings "$run"
fi
# The installed store: made once.
if [ ! -e "$run/yzlib/msdb32.dll" ] && [ ! -e "$run/yzlib/msdb32.edt" ] && [ -x "$build/tools/yzinstall" ]; then
  "$build/tools/yzinstall" store "$run"
fi
exit 0
