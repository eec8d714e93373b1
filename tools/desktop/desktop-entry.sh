#!/usr/bin/env bash
# What a desktop program registers on Linux, for the user who runs this (no
# root, nothing under /usr): the questionnaire type (".qstx") in the shared
# MIME database and a desktop entry that opens such a file in the program's
# questionnaire viewer, so that the desktop's "open" of a questionnaire (the
# action preview's "Visualiser le questionnaire", a file manager's double
# click) reaches the program. Both go under $XDG_DATA_HOME (~/.local/share).
# Sourced by setup.sh ("./setup.sh run"); run as
#   desktop-entry.sh register PROGRAM
# it does the same (the end-to-end tests use it so, with a home of their own).

HX_DESKTOP_ID=hexwell-hxclient
HX_QSTX_MIME=application/x-hexwell-qstx

# desktop_entry_register PROGRAM: writes or rewrites the type and the entry
# for the executable PROGRAM, then refreshes the user's caches of both.
desktop_entry_register() {
  local program data
  program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  data=${XDG_DATA_HOME:-$HOME/.local/share}
  mkdir -p "$data/mime/packages" "$data/applications" || return 1
  cat >"$data/mime/packages/$HX_DESKTOP_ID.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="$HX_QSTX_MIME">
    <comment>HXClient questionnaire</comment>
    <comment xml:lang="fr">Questionnaire HXClient</comment>
    <sub-class-of type="application/zip"/>
    <glob pattern="*.qstx"/>
  </mime-type>
</mime-info>
XML
  # The entry starts the program through a link of its own: the entry stays
  # the same wherever the build is, and a path with blanks or quotes in it
  # (which not every launcher reads back) stays out of it.
  mkdir -p "$data/$HX_DESKTOP_ID" || return 1
  ln -sfn "$program" "$data/$HX_DESKTOP_ID/hxclient" || return 1
  local launch=$data/$HX_DESKTOP_ID/hxclient
  case $launch in
    *[!A-Za-z0-9_./+-]*)
      # Quoted, with the escapes an Exec key of a desktop entry takes.
      launch=${launch//\\/\\\\\\\\}
      launch=${launch//\"/\\\\\"}
      launch=${launch//\`/\\\\\`}
      launch=${launch//\$/\\\\\$}
      launch=\"${launch//%/%%}\" ;;
  esac
  cat >"$data/applications/$HX_DESKTOP_ID.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Hexwell HXClient
Comment=HXServer campaigns and questionnaires
Comment[fr]=Campagnes et questionnaires HXServer
Exec=$launch %f
MimeType=$HX_QSTX_MIME;
Terminal=false
Categories=Office;
DESKTOP
  # Without the caches the desktop does not see the new type or entry yet;
  # the tools come with the packages setup.sh installs.
  if command -v update-mime-database >/dev/null; then
    update-mime-database "$data/mime" || return 1
  else
    echo "update-mime-database (shared-mime-info) is missing: \".qstx\" files are not recognised yet" >&2
  fi
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$data/applications" || return 1
  else
    echo "update-desktop-database (desktop-file-utils) is missing: the entry is not the questionnaires' program yet" >&2
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  if [ "${1:-}" != register ] || [ -z "${2:-}" ]; then
    echo "usage: $0 register PROGRAM" >&2
    exit 2
  fi
  desktop_entry_register "$2"
fi
