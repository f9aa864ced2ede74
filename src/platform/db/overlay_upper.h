#pragma once

#include <QString>

namespace tq::db {

// Whether the file system of a statfs f_type is an overlay (a container's
// folder, a live system's root).
bool isOverlay(unsigned long type);

// An overlay mount shows each file of its upper folder under a second
// name, its merged path, and the kernel keeps the locks taken through the
// one apart from those taken through the other. The path `file` (links
// followed) has in the overlay's upper folder, as /proc/self/mountinfo
// tells it: empty when `file` lies on no overlay, when the mount has no
// upper folder (a read-only overlay), or when that folder is out of this
// process's reach (the host's folder seen from a container).
QString overlayUpperPath(const QString &file);

} // namespace tq::db
