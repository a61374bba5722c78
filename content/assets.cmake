# Every asset of the sample game and the package it goes into. Packages mount in name order,
# so "patch" overrides "base" and "world"; the loose files override them all.

# base.pak: properties, manifests, string tables, fonts, cursors, logo and loading screen.
content_files(base base)
content_font(base fonts/mono12.txt mono12.font)
content_font(base fonts/sans16.txt sans16.font)
content_font(base fonts/sans18.txt sans18.font)
content_font(base fonts/serif22.txt serif22.font)
content_font(base fonts/serif32.txt serif32.font OUTLINE)
content_font(base fonts/serif52.txt serif52.font OUTLINE)
content_paint(base images/cursors/pointer.png cursor_pointer.recipe)
content_paint(base images/cursors/hand.png cursor_hand.recipe)
content_paint(base images/cursors/drag.png cursor_drag.recipe)
content_paint(base images/cursors/jump.png cursor_jump.recipe)
content_paint(base images/cursors/look.png cursor_look.recipe)
content_paint(base images/logo.png logo.recipe)
content_paint(base images/ui/progress.png progress.recipe)
content_package(base)

# world.pak: the island's pictures, sounds and the intro clip.
content_files(world world)
content_paint(world images/backgrounds/title.jpg title.recipe)
content_paint(world images/backgrounds/shore.jpg shore.recipe)
content_paint(world images/backgrounds/lamp_room.jpg lamp_room.recipe)
content_paint(world images/objects/key.png obj_key.recipe)
content_paint(world images/objects/lantern.png obj_lantern.recipe)
content_paint(world images/objects/shell.png obj_shell.recipe)
content_paint(world images/objects/feather.png obj_feather.recipe)
content_paint(world images/objects/oilcan.png obj_oilcan.recipe)
content_paint(world images/objects/anchor.png obj_anchor.recipe)
# Two objects as JPEG colour with a grey PNG alpha companion beside them.
content_paint(world images/objects/map.jpg obj_map.recipe ALPHA)
content_paint(world images/objects/journal.jpg obj_journal.recipe ALPHA)
content_paint(world images/ui/button.png ui_button.recipe)
content_paint(world images/ui/panel.png ui_panel.recipe)
content_paint(world images/ui/frame.png ui_frame.recipe)
content_paint(world images/fx/spark.png fx_spark.recipe)
content_paint(world images/fx/mote.png fx_mote.recipe)
content_paint(world images/fx/glint.png fx_glint.recipe)
content_paint(world images/fx/gull.png fx_gull.recipe)
content_sound(world sounds/click.wav click.score)
content_sound(world sounds/pickup.wav pickup.score)
content_sound(world sounds/door.wav door.score)
content_sound(world sounds/chime.ogg chime.score)
content_sound(world sounds/gull.ogg gull.score)
content_video(world video/intro.ogv intro.clip)
content_package(world)

# patch.pak: sorts after base.pak and replaces one of its files.
content_files(patch patch)
content_package(patch)

# _datadirs: loose files. Music streams from real files, so it cannot live in a package.
content_files(loose loose)
content_sound(loose music/theme.ogg theme.score)
content_sound(loose music/shore_ambience.ogg shore_ambience.score)
