#!/usr/bin/env bash
# Builds the libFuzzer targets (in the sanitizer tree, build/tests) and runs each for a few
# seconds over a seed corpus gathered from the repository's own files.
# usage: scripts/run-fuzz.sh [seconds per target, default 5] [target names...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/common.sh"
"$ROOT/scripts/setup.sh"
SECONDS_EACH="${1:-5}"
shift || true

# The fuzz targets live in the sanitizer tree beside the tests (after scripts/run-tests.sh
# they are built already).
build_tree "$SANITIZE_DIR" --targets fuzz_targets -- "${SANITIZE_ARGS[@]}"
FUZZ_DIR="$SANITIZE_DIR/fuzz"

# Seed files per target: globs relative to the repository (at most 20 files each).
declare -A SEEDS=(
  [fuzz_pak_directory]="@zip"
  [fuzz_xml_parser]="fuzz/seeds/*.shapes.xml content/*/*.xml content/*/*/*.xml"
  [fuzz_loader_xml]="fuzz/seeds/*.shapes.xml content/*/*.xml content/*/*/*.xml"
  [fuzz_xml_differential]="fuzz/seeds/*.shapes.xml fuzz/seeds/xml-differential/* content/*/*.xml content/*/*/*.xml"
  [fuzz_properties]="content/*/properties/*.xml"
  [fuzz_string_table]="content/*/strings/*.xml content/*/*/strings/*.xml"
  [fuzz_profile]="fuzz/seeds/Profile.xml"
  [fuzz_player_list]="fuzz/seeds/Profiles.xml"
  [fuzz_game_structure]="content/world/locations/GameStructure.xml content/world/locations/Settings.xml content/world/images/gui/boxes/boxes.xml"
  [fuzz_location_desc]="content/world/locations/*/Location.xml"
  [fuzz_hint_states]="content/world/locations/*/Hint.xml"
  [fuzz_dialog_file]="fuzz/seeds/*.dialog.xml content/world/locations/!CommonDialogs/*.xml content/world/locations/*/*/Dialogs/*.xml"
  [fuzz_task_list]="content/world/locations/*/TaskList.xml"
  [fuzz_diary]="content/world/locations/!Diary/Diary.xml"
  [fuzz_photo_settings]="content/world/locations/!Photo/Photo.xml"
  [fuzz_find_list]="content/world/locations/*/*/ISpy.xml"
  [fuzz_belt]="content/world/locations/!BeltPack/BeltPack.xml"
  [fuzz_scene_file]="content/world/scenes/*.xml content/world/objs/*/*.xml content/world/locations/!Diary/*.obj.xml content/base/objs/*/*.xml"
  [fuzz_anima_container]="content/world/scenes/anims/*.xml content/world/pxs/intro/anims/*.xml"
  [fuzz_particle_system]="content/world/scenes/particles/*.xml"
  [fuzz_gui_prototype]="content/world/!ce/*.gui.xml content/world/guis/*/*.xml"
  [fuzz_resource_manifest]="content/base/properties/resources*.xml"
  [fuzz_image_font]="tests/_ovek/data/scene/_datadirs/fonts/*.txt fuzz/seeds/*.font.txt"
  [fuzz_video]="fuzz/seeds/*.ogv"
  [fuzz_level_content]="content/world/locations/*/*/gameobjects.xml tests/Source/GAME/data/_datadirs/locations/*/*/gameobjects.xml"
  [fuzz_image_decoders]="tests/_fendle/data/golden/*.png"
  [fuzz_sound_decoders]="fuzz/seeds/*.ogg fuzz/seeds/*.wav"
  [fuzz_sound_loading]="fuzz/seeds/*.ogg fuzz/seeds/*.wav"
  [fuzz_cursor_file]="fuzz/seeds/*.cur fuzz/seeds/*.ani"
  [fuzz_cursor_open]="fuzz/seeds/*.cur fuzz/seeds/*.ani"
  [fuzz_script_compiler]="content/*/*/*.nut tests/squirrel/conformance/*.nut"
  [fuzz_script_bytecode]="@none"
  [fuzz_regex]="@none"
  [fuzz_cut_scene]="content/world/pxs/*.xml"
  [fuzz_gui_layout]="content/world/mainmenu/mainmenu.xml content/world/guis/common_buttons/common_buttons.xml content/world/guis/game_gui/game_gui.xml content/world/guis/game_gui/parts/help.xml content/base/objs/loading/*.xml content/world/guis/game_menu/game_menu.xml content/world/guis/options/options.xml content/world/guis/credits/credits.xml content/world/guis/videomenu/videomenu.xml content/world/guis/profile/*.xml content/world/guis/chose_difficult/chose_difficult.xml content/world/guis/dialog_windows/*.xml"
  [fuzz_hint_penalty_scene]="content/world/objs/Hint/*.xml content/base/objs/Penalty/*.xml"
  [fuzz_music_list]="content/world/locations/*/Location.xml"
  [fuzz_level_script]="content/world/locations/*/*/*.nut content/world/guis/*.nut"
  [fuzz_widget_script]="content/world/guis/*.nut content/world/!ce/*.nut"
  [fuzz_script_xml_reader]="content/world/guis/logbook.xml content/world/guis/common_buttons/common_buttons.xml content/world/mainmenu/mainmenu.xml content/world/guis/game_gui/game_gui.xml content/base/properties/resources.xml content/world/locations/*/Location.xml content/world/locations/*/TaskList.xml content/base/strings/common.xml"
  [fuzz_shortcut]="content/loose/publisher/*.url"
  [fuzz_cursor_set]="content/base/properties/resources.xml"
  [fuzz_headless_script]="fuzz/seeds/*.input"
  [fuzz_command_line]="fuzz/seeds/*.args"
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

gather() {
  local target="$1" corpus="$2"
  mkdir -p "$corpus"
  case "${SEEDS[$target]:-@none}" in
    @zip)
      (cd "$ROOT" && zip -q -X "$corpus/seed.zip" README.md scripts/common.sh) || true ;;
    @none) ;;
    *)
      local n=0
      for pattern in ${SEEDS[$target]}; do
        for f in "$ROOT"/$pattern; do
          [ -f "$f" ] || continue
          cp "$f" "$corpus/$n-$(basename "$f")"
          n=$((n + 1))
          [ "$n" -lt 20 ] || break 2
        done
      done ;;
  esac
}

# Freed memory stays with the process: handing it back to the system costs each target a
# pause now and then, which on a busy machine has run past the timeout in the middle of a
# free (the fast targets free the most).
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:allocator_release_to_os_interval_ms=-1"
export LSAN_OPTIONS="suppressions=$ROOT/fuzz/lsan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$FUZZ_DIR"/fuzz_*; do targets+=("$(basename "$exe")"); done
fi
# The targets run side by side, one per core (at most four at once: each may take 2 GB); their
# reports follow in order once all have ended.
jobs_at_once="$(nproc 2>/dev/null || echo 1)"
[ "$jobs_at_once" -le 4 ] || jobs_at_once=4
run_target() {
  local target="$1" corpus="$work/$1"
  gather "$target" "$corpus"
  if (cd "$work" && "$FUZZ_DIR/$target" -max_total_time="$SECONDS_EACH" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "$corpus" > "$work/$target.log" 2>&1); then
    echo 0 > "$work/$target.rc"
  fi
}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n || true; done
  run_target "$target" &
done
wait
# A target must reach its reader: the code its seeds alone cover (libFuzzer's "INITED cov:",
# counted before any mutation) may not fall below the floor that fuzz/coverage-floors.txt
# gives it, or it has stopped reading its input. The coverage at the end is shown beside it.
check_coverage() {
  local target="$1" floor seeds cov
  floor="$(awk -v t="$target" '$1 == t { print $2 }' "$ROOT/fuzz/coverage-floors.txt")"
  [ -n "$floor" ] || return 0
  seeds="$(grep -oE 'INITED cov: [0-9]+' "$work/$target.log" | head -1 | cut -d' ' -f3)"
  cov="$(grep -oE 'cov: [0-9]+' "$work/$target.log" | tail -1 | cut -d' ' -f2)"
  echo "fuzz: $target covered ${seeds:-0} edges from its seeds, ${cov:-0} at the end (floor $floor)"
  if [ "${seeds:-0}" -lt "$floor" ]; then
    echo "fuzz: $target FAILED: its seeds cover less than its floor; does it still read its input?"
    return 1
  fi
}
failed=0
for target in "${targets[@]}"; do
  echo "fuzz: $target for ${SECONDS_EACH}s"
  if [ "$(cat "$work/$target.rc" 2>/dev/null)" != 0 ]; then
    echo "fuzz: $target FAILED"; failed=1
    # The sanitizer's report begins with where it happened; its end says what input did it.
    grep -m1 -A24 -E "^==[0-9]+==ERROR|^SUMMARY|runtime error" "$work/$target.log" 2>/dev/null || true
    tail -12 "$work/$target.log" 2>/dev/null
  else
    # How much it ran, and how many inputs reaching new code it added to its seeds.
    grep -E "^stat::(number_of_executed_units|new_units_added)" "$work/$target.log" || true
    check_coverage "$target" || failed=1
  fi
done
exit "$failed"
