// The configuration files of a stack and their back-up copies, as the program lists them: what
// the Halvorn tests and the sequence fuzzer lay out.
#pragma once

#include <string>
#include <vector>

namespace halvorn_test {

// The stack-relative paths of the twelve configuration files of a stack with PHP 8.2 selected,
// in list order.
inline const std::vector<std::string> config_names = {
    "core\\apache2\\conf\\httpd.conf",
    "core\\apache2\\conf\\extra\\httpd-autoindex.conf",
    "core\\apache2\\conf\\extra\\httpd-dav.conf",
    "core\\apache2\\conf\\extra\\httpd-manual.conf",
    "core\\apache2\\conf\\extra\\httpd-multilang-errordoc.conf",
    "core\\apache2\\conf\\extra\\httpd-sni.conf",
    "core\\apache2\\conf\\extra\\httpd-ssl.conf",
    "core\\apache2\\conf\\extra\\httpd-userdir.conf",
    "core\\apache2\\conf\\extra\\httpd-vhosts.conf",
    "core\\php82\\php_production.ini",
    "core\\php82\\php-cli.ini",
    "core\\apache2\\conf\\extra_zk\\php82.conf",
};

inline const std::vector<std::string> back_names = {
    "httpd.conf",
    "httpd-autoindex.conf",
    "httpd-dav.conf",
    "httpd-manual.conf",
    "httpd-multilang-errordoc.conf",
    "httpd-sni.conf",
    "httpd-ssl.conf",
    "httpd-userdir.conf",
    "httpd-vhosts.conf",
    "php_production.ini",
    "php-cli.ini",
    "php82.conf",
};

// The first nine are Apache's, in every stack.
inline constexpr std::size_t apache_file_count = 9;

}  // namespace halvorn_test
