#include "parse/host_text.h"

#include "support/c_string.h"
#include "support/log_components.h"

#include <utility>

bool StoreText(char*& field, std::string_view text)
{
    field = MallocCopy(text).release();
    return field != nullptr;
}

void ReleaseTexts(std::initializer_list<char**> fields)
{
    for (char** field : fields)
        free(std::exchange(*field, nullptr));
}

bool ReplaceUrl(char** ppUrl, std::string_view url, const char* complaint)
{
    const MallocString earlier(std::exchange(*ppUrl, nullptr));
    if (earlier)
        LOG_CALL(kParserLog, "free.url = %s,length=%zu", LoggableUrl(earlier.get()).c_str(),
            strlen(earlier.get()));
    if (StoreText(*ppUrl, url))
        return true;
    LOG_ERROR(kParserLog, "%s = %s,length=%zu", complaint, LoggableUrl(std::string(url).c_str()).c_str(),
        url.size());
    return false;
}
