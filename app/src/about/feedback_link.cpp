/*
 * Joins the parts of a mail link: a subject "A&B" becomes "A%26B" and cannot begin another field,
 * while the address is appended unencoded.
 */
#include "about/feedback_link.hpp"

#include "org_editor/link_targets.hpp"

namespace quorvel {

std::string feedback_mailto(std::string_view address, std::string_view subject, std::string_view body) {
    std::string link = "mailto:";
    link.append(address);
    link += "?subject=" + org_editor::percent_encode(subject);
    link += "&body=" + org_editor::percent_encode(body);
    return link;
}

}  // namespace quorvel
