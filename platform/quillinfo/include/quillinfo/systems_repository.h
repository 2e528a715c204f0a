// The stored list of known server systems of one kind of application (kind 1: the designer),
// kept per user in $XDG_CONFIG_HOME/quillmaker/systems-<kind>.conf (~/.config when unset).
// The file holds the dial-up passwords, so it is written with mode 0600 and replaced atomically
// (a complete new file renamed over the old one); a damaged file reads as far as it is sound.
#pragma once

#include "quillinfo/system_info.h"

#include <string>
#include <vector>

class CSystemsRepository {
public:
    explicit CSystemsRepository(int kind);
    // A repository over the named file (tests, and callers that keep their own list).
    CSystemsRepository(int kind, std::string path);

    bool GetByName(const std::string& name, CSystemInfo& record) const;
    // Calls fn(user, record, context) for every system in stored order; stops when it returns 0.
    void ForEach(void* user, int (*fn)(void* user, const CSystemInfo& record, void* context), void* context) const;
    // Stores the record under its name, replacing a system of that name.
    bool Set(const CSystemInfo& record);
    bool DeleteByName(const std::string& name);
    bool Write();
    const std::string& GetLastErrorText() const { return lastError_; }
    const std::string& Path() const { return path_; }

    // Accept check of the wizard when a system is added: non-zero when no system of the
    // record's name exists in the repository `user` points to.
    static int IsNotExist(void* user, const CSystemInfo& record);
    // Accept check when a system is edited: the name may stay, but may not be that of another
    // system. `user` points to an EditCheck.
    struct EditCheck {
        const CSystemsRepository* repository;
        std::string oldName;
    };
    static int IsNotHeldByOther(void* user, const CSystemInfo& record);

    static std::string DefaultPath(int kind);

private:
    void Load();

    int kind_;
    std::string path_;
    std::vector<CSystemInfo> systems_;
    std::string lastError_;
};
