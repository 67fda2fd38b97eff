/*
 * Copies a value together with the records, arrays, byte arrays and dates reachable from it.
 * copyOf makes an empty container and queues it, and deepCopy fills queued containers until none
 * is left, which may queue more. Working from a list instead of recursing keeps deep nesting off
 * the call stack.
 */
#include "platform/core/ValueCopy.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Date.h"
#include "platform/core/Record.h"

#include <unordered_map>
#include <vector>

namespace ambrel {

namespace {

struct Copier {
    std::unordered_map<const Object*, ObjectRef> copies;
    // Pairs (original, copy) whose members are still to be filled.
    std::vector<std::pair<ObjectRef, ObjectRef>> pending;

    Value copyOf(const Value& v) {
        // Functions are not carried over: fill leaves the key out of a record, but an array keeps
        // an undefined element so later indexes do not shift.
        if (v.isFunction()) return Value();
        if (!v.isObject()) return v;
        ObjectRef src = v.toObject();
        if (auto it = copies.find(src.get()); it != copies.end()) return Value(it->second);
        ObjectRef made;
        if (std::dynamic_pointer_cast<Record>(src)) made = std::make_shared<Record>();
        else if (std::dynamic_pointer_cast<Array>(src)) made = std::make_shared<Array>();
        else if (auto b = std::dynamic_pointer_cast<ByteArray>(src)) {
            auto c = std::make_shared<ByteArray>(b->bytes);
            c->position = b->position;
            made = c;
        } else if (auto d = std::dynamic_pointer_cast<Date>(src)) made = std::make_shared<Date>(d->time());
        else return v;
        // Registered before its members are filled, so an array that contains itself finds its own
        // copy and the work ends; an object referenced twice is copied once.
        copies.emplace(src.get(), made);
        if (std::dynamic_pointer_cast<Record>(made) || std::dynamic_pointer_cast<Array>(made))
            pending.emplace_back(src, made);
        return Value(made);
    }

    void fill(const ObjectRef& src, const ObjectRef& dst) {
        if (auto r = std::dynamic_pointer_cast<Record>(src)) {
            auto out = std::static_pointer_cast<Record>(dst);
            for (auto& [k, val] : r->entries()) {
                Value c = copyOf(val);
                if (!val.isFunction()) out->set(k, std::move(c));
            }
        } else if (auto a = std::dynamic_pointer_cast<Array>(src)) {
            auto out = std::static_pointer_cast<Array>(dst);
            out->items().reserve(a->length());
            for (auto& item : a->items()) out->push(copyOf(item));
        }
    }
};

} // namespace

Value deepCopy(const Value& v) {
    Copier c;
    Value result = c.copyOf(v);
    while (!c.pending.empty()) {
        // Taken by value, since the entry is popped and fill may grow the vector.
        auto [src, dst] = c.pending.back();
        c.pending.pop_back();
        c.fill(src, dst);
    }
    return result;
}

} // namespace ambrel
