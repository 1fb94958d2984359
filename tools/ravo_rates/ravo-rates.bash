# bash completion for ravo-rates: the options, then an office (or all), then a currency.
# Installed as /usr/share/bash-completion/completions/ravo-rates; works without the
# bash-completion package's helpers when sourced by itself.

_ravo_rates() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # The address after --url is the user's to write.
  if [[ $prev == --url ]]; then
    return 0
  fi

  # Count the office and currency already given; options may stand anywhere, "--" ends them.
  local i word positional=0 options=1
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if ((options)) && [[ $word == -- ]]; then
      options=0
    elif ((options)) && [[ $word == --url ]]; then
      ((i++))
    elif ((options)) && [[ $word == -* && $word != - ]]; then
      :
    else
      ((positional++))
    fi
  done

  if ((options)) && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--json --url --help --version -h -V --' -- "$cur")
    return 0
  fi
  case $positional in
    0) mapfile -t COMPREPLY < <(compgen -W 'tadek kwadrat supersam all' -- "$cur") ;;
    # Any letter case is read as capitals, so "eu" completes to EUR.
    1) mapfile -t COMPREPLY < <(compgen -W 'EUR USD GBP' -- "${cur^^}") ;;
  esac
  return 0
}

complete -F _ravo_rates ravo-rates
