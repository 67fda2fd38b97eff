#pragma once
// The bridge to a hosting page. An application on a device has no page:
// `available` is false and nothing is ever called.
namespace ambrel {

class ExternalInterface {
public:
    static bool available() { return false; }
};

} // namespace ambrel
