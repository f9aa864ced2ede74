#pragma once

class QDir;

// The pictures and cursors the template windows load from Bin/: the property
// grid's check icons, the preview's zoom cursors and the grid's stand-in
// pictures for embedded pictures and grid elements.
bool saveTemplateArtwork(const QDir &bin);
