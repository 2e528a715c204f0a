// PrintState: print jobs over the window layer's page device contexts. A job draws its
// sheets on one page DC; every finished sheet goes, as drawing with real text, to the
// printer chosen with setup (a printer of the system, or a PDF file), or to a sheet sink
// that replaces it.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <functional>
#include <string>

class PrintState {
public:
    // One use on the main frame's window (the owner of the setup dialog); the printer
    // choice and its DC outlive the object, which holds only the two words below.
    explicit PrintState(HWND mainWindow);
    ~PrintState();
    PrintState(const PrintState&) = delete;
    PrintState& operator=(const PrintState&) = delete;

    // The DC of a job, or null; sets failed (1 when no job can be printed).
    HDC make_printer_dc(int reserved);
    // The current printer DC, or null (mode 0, 1 or 2 alike). It stays the same DC until
    // the paper changes.
    HDC get_printer_dc(int mode);
    int begin_job(const char* title);  // nonzero when the job started
    int new_page();                    // nonzero when a sheet started
    int end_page();                    // nonzero when the sheet went to the printer
    int end_job();                     // nonzero when the whole job was printed
    // The printer setup dialog (a printer Qt sees or "PDF file", paper, orientation; for a
    // PDF file then the file); the choice holds for later jobs. Nonzero when chosen.
    int setup();
    int cleanup(int reserved);         // releases the printer settings and DC at exit

    // The two words the designer's code reads.
    std::int32_t job = 0;     // the job's number while one is open, else 0
    std::int32_t failed = 0;  // 1 after make_printer_dc found no way to print

    // The printer: paper in device pixels at dpi; a printer of the system by name (empty:
    // "PDF file"); for PDF the file chosen (empty: a name from the job's title in folder,
    // itself empty for the user's home folder). With ask, every job into a PDF file asks
    // the user where to write it, proposing that file, and replaces an existing one only
    // when the user says so (the answer is the file chosen next time); without it an
    // existing file is never overwritten: the job's file then gets a number.
    struct Settings {
        int width = 1275;   // US letter at 150 dpi
        int height = 1650;
        int dpi = 150;
        std::string folder;
        std::string printer;
        std::string file;
        bool ask = true;
    };
    static Settings settings();
    static void set_settings(const Settings& s);  // used from the next call on

    // Every finished sheet goes to the sink instead of a file while one is set (a preview,
    // or tests): its 32-bit pixels (blue, green, red, unused), top row first.
    using SheetSink = std::function<void(int sheet, const unsigned char* pixels, int width,
                                         int height, int bytesPerLine)>;
    static void set_sheet_sink(SheetSink sink);

    // The file the last finished job was written to (empty with a sink, on a printer or
    // after a failure).
    static std::string last_output();
    // Whether the system has a printer of its own (a PDF file is always possible).
    static bool any_system_printer();
};
