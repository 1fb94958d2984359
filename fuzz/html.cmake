# The HTML layer: the page walks of every office over any page, and the selector engine.
ravo_fuzz(html_page_fuzz DICT html.dict SEEDS pages)
ravo_fuzz(html_selector_fuzz DICT selector.dict SEEDS selectors)
