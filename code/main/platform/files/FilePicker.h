#pragma once
// The chooser the location editor asks for a file to load: the port's replacement of the system's
// open-file dialog. The engine hands one in (its own list drawn with its fonts; tests queue answers). A
// picker never changes the working folder and never sets the process locale.

#include <string>

namespace platform {

struct FilePickRequest {
    const char* title = "";
    const char* filterName = "";  // what the pattern stands for ("MDL Files")
    const char* pattern = "*";    // one "*.ext" pattern, matched without regard to case
};

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // A data-relative game path with backslashes ("data\models\crate.mdl") in *path, or false for a cancel.
    virtual bool Pick(const FilePickRequest& request, std::string* path) = 0;
};

}  // namespace platform
