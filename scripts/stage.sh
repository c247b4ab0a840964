#!/usr/bin/env bash
# Lays out an install root for `make run`: <stage>/bin/TarnPreFetchListener with the modules it loads when it
# needs them (<stage>/bin/*.so), and <stage>/cfg/TarnViewer.xml.
# The settings file is written with the viewer's defaults only when it is missing, as the viewer would.
set -euo pipefail
build=${1:-build}
stage=${2:-stage}
mkdir -p "$stage/bin" "$stage/cfg"
install -m 0755 "$build/src/app/TarnPreFetchListener" "$stage/bin/TarnPreFetchListener"
for module in "$build"/src/app/*.so; do
  if [ -e "$module" ]; then
    install -m 0755 "$module" "$stage/bin/"
  fi
done
if [ ! -f "$stage/cfg/TarnViewer.xml" ]; then
  root=$(cd "$stage" && pwd)
  cat > "$stage/cfg/TarnViewer.xml" <<XML
<?xml version="1.0"?>
<TarnViewer>
	<options>
		<keepcache value="72" />
		<checkoncall value="150" />
		<cacheuncompressed value="0" />
		<cache value="$root/cache/viewer/" />
	</options>
</TarnViewer>
XML
fi
