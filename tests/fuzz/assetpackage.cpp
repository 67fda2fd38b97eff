// An asset package (loader type 4, ".bswf"): the tagged header values, then
// the embedded movie loaded into the asset domain; every request is answered
// once, also when the header is cut short or the movie does not load.
#include "FuzzLoader.h"

using namespace com::quillsen::loader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::freshShellDomain();
    const std::string url = "http://127.0.0.1/res/avatar/hero01.bswf";
    if (auto header = DomainResourceLoad::readHeader(fuzz::bytes(data, size)))
        if (!header->values || header->movie.size() > size) __builtin_trap();
    auto load = std::make_shared<DomainResourceLoad>();
    auto answered = fuzz::answers(load);
    load->loadFromBytes(std::make_shared<ambrel::ByteArray>(ambrel::util::Bytes(data, data + size)),
                        fuzz::request(url, data::LoaderInfo::DOMAIN_RESOURCE_LOADER));
    if (*answered != 0) __builtin_trap(); // never inside loadFromBytes
    fuzz::settle(answered);
    if (*answered != 1) __builtin_trap();
    (void)DomainResourceLoad::hasDomainResource(url);
    load->dispose();
    fuzz::resetFramework();
    return 0;
}
