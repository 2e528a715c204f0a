#include "model/loadsavestream.h"

bool LoadSaveStream::Open(Mode mode, const char* path)
{
    Close();
    std::FILE* f = std::fopen(path, mode == Write ? "wb" : "rb");
    if (!f)
        return false;
    Attach(mode, f);
    owned_ = true;
    return true;
}

bool LoadSaveStream::Attach(Mode mode, std::FILE* file)
{
    Close();
    if (!file)
        return false;
    file_ = file;
    owned_ = false;
    mode_ = mode;
    atEnd_ = false;
    failed_ = false;
    return true;
}

bool LoadSaveStream::Close()
{
    if (!file_)
        return !failed_;
    if (mode_ == Write && std::fflush(file_) != 0)
        failed_ = true;
    if (owned_ && std::fclose(file_) != 0 && mode_ == Write)
        failed_ = true;
    file_ = nullptr;
    owned_ = false;
    return !failed_;
}

bool LoadSaveStream::ReadLine(std::string& line)
{
    line.clear();
    if (!file_ || atEnd_) {
        atEnd_ = true;
        return false;
    }
    bool any = false;
    for (int c; (c = std::getc(file_)) != EOF;) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(char(c));
    }
    if (!any) {
        atEnd_ = true;
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool LoadSaveStream::WriteText(std::string_view text)
{
    if (!file_ || failed_ || mode_ != Write)
        return false;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fwrite("\r\n", 1, 2, file_) != 2) {
        failed_ = true;
        return false;
    }
    return true;
}

LoadSaveStream& SharedLoadSaveStream()
{
    static LoadSaveStream stream;
    return stream;
}

LoadSaveStream* OpenLoadSaveStream(int mode, const char* path)
{
    LoadSaveStream& s = SharedLoadSaveStream();
    return s.Open(mode == LoadSaveStream::Write ? LoadSaveStream::Write : LoadSaveStream::Read, path) ? &s : nullptr;
}

LoadSaveStream* AttachLoadSaveStream(int mode, std::FILE* file)
{
    LoadSaveStream& s = SharedLoadSaveStream();
    return s.Attach(mode == LoadSaveStream::Write ? LoadSaveStream::Write : LoadSaveStream::Read, file) ? &s : nullptr;
}

bool CloseLoadSaveStream(LoadSaveStream* stream) { return stream ? stream->Close() : true; }

int WriteLoadSaveLine(std::string_view text) { return SharedLoadSaveStream().WriteText(text); }

int ReadLoadSaveLine(std::string& text) { return SharedLoadSaveStream().ReadLine(text); }
