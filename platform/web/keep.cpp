// The page's kept text: one local storage item, through library.js.
#include "library.h"
#include "web_app.h"

namespace th::web {

namespace {

class PageKeep : public Keep {
public:
    std::optional<std::string> read(std::string* why) override {
        int size = th_keep_size();
        if (size < 0) return std::nullopt;
        // Kept by this game only, and small; anything larger is not its own.
        constexpr int kMost = 64 * 1024;
        if (size > kMost) {
            if (why) *why = "the page's kept settings are larger than this game writes";
            return std::nullopt;
        }
        std::string text(size_t(size) + 1, '\0');
        th_keep_copy(text.data(), size + 1);
        text.resize(size_t(size));
        return text;
    }
    bool write(const std::string& text) override { return th_keep_write(text.c_str()) != 0; }
    void forget() override { th_keep_forget(); }
};

}  // namespace

std::unique_ptr<Keep> pageKeep() { return std::make_unique<PageKeep>(); }

}  // namespace th::web
