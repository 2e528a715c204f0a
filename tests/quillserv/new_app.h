// Applications made on the test server as the designer's File > New makes them.
#pragma once

#include <quillserv.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillserv::test {

// The program a new application starts from, as the installation puts it in the store.
inline void PutProgramTemplate(const std::string& storeRoot) {
    const std::filesystem::path tpl = std::filesystem::path(storeRoot) / "templates" / "default.ed";
    std::filesystem::create_directories(tpl.parent_path());
    if (!std::filesystem::exists(tpl)) std::ofstream(tpl) << "empty program";
}

// The request that names an application of customer 1 on volume 1.
inline VZFileRequest AppRequest(int id, const std::string& name) {
    VZFileRequest request{};
    request.customerId = 1;
    request.appId = id;
    std::snprintf(request.name, sizeof request.name, "%s", name.c_str());
    request.volumeId = 1;
    return request;
}

// Makes the application on the server from its program file in the program folder; the code
// is VZFileNew's.
inline int CreateApp(int id, const std::string& name, VZFileInfo* info) {
    const VZFileRequest request = AppRequest(id, name);
    return VZFileNew(&request, info);
}

}  // namespace quillserv::test
