/*
 * Fills the About box's captions once the form is created: the first label gets the name and
 * version, the second the credit lines.
 */
#include "about_form.h"

TAbout* About = nullptr;

void TAbout::FormCreate()
{
    set_caption("About");
    Label1->set_caption("Kestrane Tessaline \r\nHalvorn 2.5.1");
    const char* const credits[] = {
        "Halvorn, built in C++20 with MinGW-w64 and CMake.",
        "",
        "People / developers who have contributed to Brackwell:",
        "- Service utility maintainers (halvorn)",
        "- FTP controller maintainers (larkspire)",
        "- Platform layer maintainers (platform)",
        "- Windows interface maintainers (ui)",
        "- Stand-in server maintainers (stand-ins)",
        "- Test double maintainers (fakes)",
        "",
    };
    std::string text;
    // Every line ends in CR LF, so each empty entry becomes a blank line.
    for (const char* line : credits) text += std::string(line) + "\r\n";
    Label2->set_caption(text);
}
