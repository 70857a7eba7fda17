#pragma once
// Takes the place of the application log for one test and keeps what was written.

#include <string>

#include "foundation/Log.h"

class CapturedLog : public Log {
public:
    CapturedLog() : previous(appLog) { appLog = this; }
    ~CapturedLog() override { appLog = previous; }
    void Write(const char* text) override { written += text; }

    std::string written;

private:
    Log* previous;
};
