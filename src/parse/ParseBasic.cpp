#include "parse/media_fragment.h"
#include "parse/number_text.h"
#include "parse/strict_base64.h"
#include "support/c_string.h"
#include "support/exception_barrier.h"
#include "support/log_components.h"

#include <tvmedia/parsers.h>

namespace {

void ReadFragment(std::string_view url, PLAYBACK_PARAM_T& param)
{
    for (const FragmentKey& key : kFragmentKeys) {
        const std::string_view value = key.ValueIn(url).value_or("");
        const int number = ReadInt(value);
        if (value.empty() || number < 0)
            continue;
        key.Store(param.tTrackInfo, number);
        if (param.eProtocol == PLAYBACK_TYPE_DASH)
            key.Store(param.uProtocolParam.tDASHParam.tTrackInfo, number);
    }
}

} // namespace

ParseBasic::~ParseBasic()
{
    LOG_CALL(kParserLog, "Enter");
}

void ParseBasic::PreParseTrackInfo(char* text, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url)
{
    TRACE_CALL(kParserLog);
    if (!HOST_REQUIRES(kParserLog, ptPlaybackParam))
        return;
    const char* source = ptPlaybackParam->eProtocol == PLAYBACK_TYPE_MSS ? text : url;
    if (!source)
        LOG_CALL(kParserLog, "tmp == NULL");
    else if (!strchr(source, '#'))
        LOG_CALL(kParserLog, "no need to find");
    else
        ReadFragment(source, *ptPlaybackParam);
}

int ParseBasic::IsEqualMimeType(const char* mime, const char* reference)
{
    return mime && reference && StartsWithNoCase(mime, reference);
}

int ParseBasic::_atoi(const char* text, int maxLen)
{
    uint32_t number = 0;
    for (int i = 0; text && i < maxLen && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + (text[i] - '0');
    return static_cast<int>(number);
}

char ParseBasic::_cpsm_conv_base64code2idx(char ch)
{
    return static_cast<char>(Base64Value(ch));
}

unsigned int ParseBasic::_cpsm_calc_base64declen(char* text, unsigned int len)
{
    return text ? static_cast<unsigned int>(Base64DecodedSize({text, len})) : 0;
}

int ParseBasic::_cpsm_base64dec(char* text, unsigned int len, char* out, unsigned int outLen)
{
    return text && out && DecodeStrictBase64({text, len}, out, outLen);
}

namespace KEL {

bool GetStringByStartEnd(const std::string& src, const std::string& start, const std::string& end,
    std::string& out, unsigned int pos)
{
    const size_t opening = src.find(start, pos);
    if (opening == std::string::npos)
        return false;
    const size_t first = opening + start.size();
    const size_t last = end.empty() ? src.size() : src.find(end, first);
    if (last == std::string::npos)
        return false;
    return CatchAll(false, [&] {
        out = src.substr(first, last - first);
        return true;
    });
}

template<typename Number>
Number TransStringToNum(const std::string& text)
{
    return ReadInt(text);
}

template int TransStringToNum<int>(const std::string&);

} // namespace KEL
