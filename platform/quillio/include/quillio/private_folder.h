// Folders whose contents only this user can have put there: what a process trusts because it
// wrote it itself (a certificate it accepted, say) must not be replaceable by another local
// user, neither inside the folder nor by swapping the folder for another of this user's.
#pragma once

#include <string>

namespace quillio {

// Empty when `folder` is private: a folder (not a symbolic link) of this user's, closed to
// writes by others, held by folders that belong to root or to this user and in which nobody
// else may rename (closed to writes by others, or sticky as /tmp is). Else the path that fails:
// the folder itself, or the folder above it that another user owns or may rename in. Symbolic
// links above the folder are followed; the folders they lie in and lead to are checked alike.
std::string UnsafeFolderPart(const std::string& folder);

}  // namespace quillio
