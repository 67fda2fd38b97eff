// The login queue's answers (an XML root with message, userId and value) and
// the texts the queue sends and reads: the packed credentials and the queue
// form "position|wait|total".
#include "FuzzInput.h"

#include "platform/util/Errors.h"
#include "shell/queue/LoginAnswer.h"

using namespace ambrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::text(data, size));
    try {
        auto doc = util::Xml::parse(text);
        auto answer = queue::classifyLoginAnswer(doc.root());
        (void)answer.queue.delayMs();
        (void)answer.queue.timeShown();
        if (answer.kind == queue::AnswerKind::Queued && !queue::isQueueForm(answer.message)) __builtin_trap();
    } catch (const util::XmlError&) {
    }
    if (queue::isQueueForm(text)) {
        auto form = queue::parseQueueForm(text);
        (void)form.delayMs();
        (void)form.timeShown();
    }
    (void)queue::wholeOrZero(text);
    // A name never splits the packed text: it has exactly three bars.
    const std::string packed = queue::packLoginText(text, "token", "tmp", 7);
    if (std::count(packed.begin(), packed.end(), '|') != 3) __builtin_trap();
    return 0;
}
