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

# patch.pak: sorts after base.pak and replaces one of its files.
content_files(patch patch)
content_package(patch)

# _datadirs: loose files. Music streams from real files, so it cannot live in a package.
content_files(loose loose)
