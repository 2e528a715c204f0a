// The directory session and the file store that every administration object works over.
#pragma once

#include <optional>

#include "directory_session.h"
#include "file_store.h"
#include "server/server_config.h"

namespace quill::server {

// Read on first use, so an object made before the server was set up still finds it; false
// while no server is configured.
inline bool LoadBackend(std::optional<DirectorySession>& session, std::optional<FileStore>& store)
{
    if (session) return true;
    auto c = LoadServerConfig();
    if (!c) return false;
    session.emplace(*c);
    store.emplace(c->storeRoot, c->minFreeMb);
    return true;
}

}  // namespace quill::server
