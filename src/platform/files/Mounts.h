#pragma once
// Where removable media are: a file the user picks on a stick or a card belongs to the mounted file
// system that holds it, and the other files of that medium are found from its root.

#include <QString>

namespace files {

// The root of the mounted file system holding `path` ("/media/user/STICK" for a file on a stick,
// "/" for one on the system disk). The path need not exist: the nearest folder above it that does
// is asked. Relative paths count from the current folder. Empty for an empty path or when the
// system knows no mount there.
QString mountRoot(const QString& path);

// For tests: `folder` stands for a mounted medium, so every path inside it (the folder itself
// included) has it as its mount root; paths elsewhere keep the system's answer. An empty text goes
// back to the system's mounts.
void setMountRoot(const QString& folder);

}  // namespace files
