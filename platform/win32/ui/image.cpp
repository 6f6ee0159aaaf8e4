// Image: a window of our own class showing a picture of the program's resources at its own size.
#include <exception>

#include "application.h"
#include "control_window.h"
#include "handles.h"
#include "picture.h"
#include "wide_string.h"

namespace win32::ui {

namespace {

constexpr const wchar_t* image_class = L"BrkImage";

class ImageWindow final : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

protected:
    void create_window() override
    {
        const char* image = control().def().image;
        if (image && *image) {
            try {
                picture_ = load_picture_resource(to_wide(image).c_str(), ::GetSysColor(COLOR_BTNFACE));
            } catch (const std::exception& e) {
                // The window still works without its picture; the person is told why.
                if (plat::has_application()) plat::application().handle_exception(e);
            }
        }
        make_own(0, image_class, L"", base_style());
    }

    bool paints_background() const override { return true; }

    void paint(HDC dc, const RECT& client) override
    {
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
        if (!picture_.bitmap) return;
        // Drawn at its own size from the top left corner, never stretched.
        const unique_memory_dc memory(::CreateCompatibleDC(dc));
        if (!memory) return;
        const unique_selection bitmap(memory.get(), picture_.bitmap.get());
        ::BitBlt(dc, 0, 0, picture_.width, picture_.height, memory.get(), 0, 0, SRCCOPY);
    }

private:
    Picture picture_;
};

}  // namespace

const ControlKindInfo image_kind{.make = &make_window_of<ImageWindow>, .window_class = image_class};

}  // namespace win32::ui
