// Image: a window of our own class showing a picture of the program's resources, scaled to fill it.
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

    // The picture fills the box at the form's density: scaled again whenever the form is laid out.
    void lay_out() override
    {
        ControlWindow::lay_out();
        picture_ = {};
        if (source_) {
            RECT client;
            ::GetClientRect(hwnd(), &client);
            picture_ = render_picture(source_, client.right, client.bottom, ::GetSysColor(COLOR_BTNFACE));
        }
        ::InvalidateRect(hwnd(), nullptr, TRUE);
    }

protected:
    void create_window() override
    {
        const char* image = control().def().image;
        if (image && *image) {
            try {
                source_ = find_picture_resource(to_wide(image).c_str());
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
        const unique_memory_dc memory(::CreateCompatibleDC(dc));
        if (!memory) return;
        const unique_selection bitmap(memory.get(), picture_.bitmap.get());
        ::BitBlt(dc, 0, 0, picture_.width, picture_.height, memory.get(), 0, 0, SRCCOPY);
    }

private:
    PictureSource source_;
    Picture picture_;  // the source at the box's size
};

}  // namespace

const ControlKindInfo image_kind{.make = &make_window_of<ImageWindow>, .window_class = image_class};

}  // namespace win32::ui
