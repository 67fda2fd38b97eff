/*
 * Reuses one context per thread, resetting only matrix and path; other settings carry over between
 * calls, and callers must not destroy it.
 */
#include "platform/render/CairoUtil.h"

namespace ambrel {

cairo_t* scratchContext() {
    struct Holder {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(s);
        ~Holder() {
            cairo_destroy(cr);
            cairo_surface_destroy(s);
        }
    };
    thread_local Holder h;
    cairo_identity_matrix(h.cr);
    cairo_new_path(h.cr);
    return h.cr;
}

} // namespace ambrel
