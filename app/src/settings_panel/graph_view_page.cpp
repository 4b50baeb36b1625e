/*
 * Builds the "Graph View" page from three groups, for nodes, links and labels. Every row is bound
 * by member pointer to a field of `AppSettings`, so the page has no getters or setters of its own
 * and only supplies labels, ranges and choices.
 */
#include "settings_panel/pages.hpp"
#include "settings_panel/setting_fields.hpp"

namespace quorvel {

component::SettingPage graph_view_page() {
    using settings::AppSettings;
    // The radius runs from 1 to 20 and the growth per connection from 0 to 5. Zero is allowed for
    // the growth, so that connections need not enlarge a node at all.
    auto nodes = component::SettingGroup()
                     .title("Nodes")
                     .item(number_item("Node Base Radius", "Base circle radius for graph nodes (px)",
                                       &AppSettings::graph_node_base_radius, {1, 1.0, 20.0, 0.5}))
                     .item(number_item("Size by Degree", "How much each connection inflates node radius",
                                       &AppSettings::graph_node_size_by_degree, {1, 0.0, 5.0, 0.1}))
                     .item(dropdown_item(
                         "Coloring Mode", "How nodes are colored in the graph", &AppSettings::graph_coloring_mode,
                         {{"tag", "By tag"}, {"degree", "By connections"}, {"community", "By community"}}));
    // The width range starts at 0.5 rather than zero; hiding parent links or arrows is left to the
    // two switches.
    auto links =
        component::SettingGroup()
            .title("Links")
            .item(number_item("Link Width", "Stroke width for graph links (px)", &AppSettings::graph_link_width,
                              {1, 0.5, 5.0, 0.5}))
            .item(switch_item("Show Parent Links", "Display parent and heading links in the graph",
                              &AppSettings::graph_show_parent_links))
            .item(switch_item("Show Arrows", "Show directional arrows on links", &AppSettings::graph_show_arrows));
    // Font size runs from 6 to 24 and label length from 10 to 100. These whole-number fields pass
    // `nullopt` as the first option, where the fractional fields above pass 1.
    auto labels = component::SettingGroup()
                      .title("Labels")
                      .item(number_item("Label Font Size", "Font size for node labels (px)",
                                        &AppSettings::graph_label_font_size, {std::nullopt, 6, 24, 1}))
                      .item(number_item("Max Label Length", "Max characters before truncating a node label",
                                        &AppSettings::graph_label_max_chars, {std::nullopt, 10, 100, 5}))
                      .item(dropdown_item("Label Display", "When to show node labels", &AppSettings::graph_label_mode,
                                          {{"always", "Always"},
                                           {"on-highlight", "On highlight"},
                                           {"on-hover", "On hover"},
                                           {"never", "Never"}}));
    // The groups are listed in the order nodes, links, labels.
    return component::SettingPage("Graph View")
        .icon(component::Icon().source(component::IconSource::Path("icons/network.svg")))
        .groups({std::move(nodes), std::move(links), std::move(labels)});
}

}  // namespace quorvel
