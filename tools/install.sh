#!/usr/bin/env bash
# Installs the system packages, builds in Release and installs the plug-ins
# into the user's plug-in folders (~/.vst3, ~/.vst, ~/.lv2).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

brivane_install_packages
brivane_build -DBRIVANE_BUILD_TESTS=OFF -DBRIVANE_BUILD_BENCH=OFF

installed=0
shopt -s nullglob
while IFS= read -r artefacts; do
    for bundle in "$artefacts"/VST3/*.vst3; do
        mkdir -p "$HOME/.vst3"; rm -rf "$HOME/.vst3/$(basename "$bundle")"
        cp -r "$bundle" "$HOME/.vst3/"; echo "Installed $HOME/.vst3/$(basename "$bundle")"; installed=$((installed + 1))
    done
    for bundle in "$artefacts"/LV2/*.lv2; do
        mkdir -p "$HOME/.lv2"; rm -rf "$HOME/.lv2/$(basename "$bundle")"
        cp -r "$bundle" "$HOME/.lv2/"; echo "Installed $HOME/.lv2/$(basename "$bundle")"; installed=$((installed + 1))
    done
    # JUCE names a VST2 library lib<product>.so, and hosts show the file name: install it
    # as <product>.so, and remove the lib<product>.so an earlier install left there.
    for plugin in "$artefacts"/VST/*.so; do
        built="$(basename "$plugin")"; name="${built#lib}"
        mkdir -p "$HOME/.vst"; cp "$plugin" "$HOME/.vst/$name"
        if [ "$built" != "$name" ]; then rm -f "$HOME/.vst/$built"; fi
        echo "Installed $HOME/.vst/$name"; installed=$((installed + 1))
    done
done < <(find "$BRIVANE_BUILD/products" -type d -path '*_artefacts/Release' 2>/dev/null)

# Licences of what the products embed (font licences): each product's folder of
# install-docs/ goes to $XDG_DATA_HOME/doc/Brivane/<product>/.
docs_home="${XDG_DATA_HOME:-$HOME/.local/share}/doc/Brivane"
for docs in "$BRIVANE_BUILD"/install-docs/*/; do
    product="$(basename "$docs")"
    mkdir -p "$docs_home/$product"
    cp -R "$docs". "$docs_home/$product/"
    echo "Installed $docs_home/$product/"
done

# Factory presets that the products ship: each product builds a small program into
# install-presets/ that writes them into the user's preset folders.
for writer in "$BRIVANE_BUILD"/install-presets/*; do
    [ -x "$writer" ] && [ -f "$writer" ] && "$writer"
done

if [ "$installed" -eq 0 ]; then
    echo "Build finished; no plug-in exists yet to install."
fi
