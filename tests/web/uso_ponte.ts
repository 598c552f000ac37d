// A hosted page's use of the bridge, compiled against the declaration file: every member with
// the types a page relies on, and the misuses the declarations must refuse.
import type {
  EstadoExportacaoPdf,
  ManifestoPdf,
  MirotBridge,
  ResultadoAnalisePdf,
  ResultadoConversaoPdfa,
} from '../../web/desktop-bridge';

const manifesto: ManifestoPdf = {
  versao: 1,
  saida: '/tmp/saida.pdf',
  metadados: { titulo: 'Processo 12', palavrasChave: ['a', 'b'] },
  paginasBase: '/tmp/base.pdf',
  paginas: [
    { tipo: 'base', n: 1, indiceBase: 0 },
    {
      tipo: 'externo',
      n: 2,
      ficheiro: '/tmp/anexo.pdf',
      paginaOrigem: 0,
      larguraMm: 210,
      alturaMm: 297,
      carimbo: {
        texto: 'Fls. 2',
        xMm: 10,
        yMm: 10,
        tamanhoPt: 9,
        fonte: 'DejaVu Sans',
        ficheiroFonte: '',
        ancora: 'rodape',
      },
    },
  ],
  marcadores: [{ titulo: 'Início', nivel: 1, pagina: 1, yMm: 0 }],
  ligacoesIndice: [{ paginaOrigem: 1, retanguloMm: [10, 10, 50, 8], paginaDestino: 2 }],
};

async function usarPonte(ponte: MirotBridge): Promise<void> {
  const terminar: () => void = ponte.aoPedirFecho(async () => {
    await ponte.fecharJanela();
  });
  terminar();
  ponte.aoPedirFecho(() => {});
  const pasta: string | null = await ponte.escolherPasta();
  const ficheiro: string | null = await ponte.escolherFicheiro('pdf');
  await ponte.abrirTemporario('a.pdf', 'YQ==');
  await ponte.gravarFicheiroBinario(pasta ?? '/tmp/x', 'YQ==');
  await ponte.criarDiretorio('/tmp/y');
  const conteudo: string = await ponte.lerFicheiroBinario(ficheiro ?? '/tmp/x');
  const existe: boolean = await ponte.verificarExiste('/tmp');
  if (ponte.abrirNoSistema) await ponte.abrirNoSistema('https://exemplo.pt/');
  await ponte.imprimirParaPdf('/tmp/p.pdf');
  await ponte.imprimirParaPdf('/tmp/p.pdf', { larguraMm: 210, imprimirFundos: true });
  const id: string = await ponte.exportarPdf(manifesto);
  const lote: string = await ponte.exportarLote([manifesto, manifesto]);
  const analise: ResultadoAnalisePdf = await ponte.analisarPdf(conteudo);
  const valido: boolean = analise.valido && analise.pdfa;
  const conversao: ResultadoConversaoPdfa = await ponte.converterParaPdfa(conteudo);
  const avisos: string[] = conversao.avisos;
  const estado: EstadoExportacaoPdf = await ponte.estadoExportacao(id);
  const progresso: number = estado.progresso;
  const caminhos: string[] | undefined = estado.resultados?.map((r) => r.caminho);
  await ponte.cancelarExportacao(lote);
  console.log(existe, valido, avisos, progresso, caminhos, conversao.conformidade);

  // @ts-expect-error the member may be absent: it must be checked before the call
  await ponte.abrirNoSistema('/tmp');
  // @ts-expect-error the extension is required
  await ponte.escolherFicheiro();
  // @ts-expect-error a manifest's version is the literal 1
  await ponte.exportarPdf({ ...manifesto, versao: 2 });
  // @ts-expect-error a page's kind is "base" or "externo"
  await ponte.exportarPdf({ ...manifesto, paginas: [{ tipo: 'outra', n: 1, indiceBase: 0 }] });
  // @ts-expect-error the link's area has exactly four numbers
  const area: ManifestoPdf['ligacoesIndice'] = [{ paginaOrigem: 1, retanguloMm: [1, 2, 3], paginaDestino: 1 }];
  // @ts-expect-error a bookmark's level is 1, 2 or 3
  const marcador: ManifestoPdf['marcadores'] = [{ titulo: 'x', nivel: 4, pagina: 1, yMm: 0 }];
  // @ts-expect-error the keywords are a list of texts
  const metadados: ManifestoPdf['metadados'] = { titulo: 'x', palavrasChave: 'um' };
  console.log(area, marcador, metadados);
}

async function usarGlobais(): Promise<void> {
  await usarPonte(window.__MIROT__);
  await usarPonte(__DESKTOP_FS__);
  const caminho: string = await window.__ZAVEL__.invoke('exportar_peca_escrita_pdfa', {
    payload: {
      titulo: 'Peça',
      destino: '/tmp/peca.pdf',
      folhas: [{ tipoFolha: 'texto', larguraMm: 210, alturaMm: 297, textos: [{ texto: 'Olá', xMm: 20, yMm: 30 }] }],
    },
  });
  const caminhos: string[] = await __ZAVEL__.invoke('exportar_lote_processo_pdfa', {
    payloads: [{ titulo: 'A', folhas: [] }],
    pastaDestino: '/tmp/lote',
  });
  const parar = await __ZAVEL__.event.listen('pdf-export-progresso', (e) => {
    const fase: string = e.payload.estado.fase;
    console.log(e.payload.idTarefa, fase);
  });
  parar();
  // @ts-expect-error a written piece needs its sheets
  await __ZAVEL__.invoke('exportar_peca_escrita_pdfa', { payload: { titulo: 'x' } });
  // @ts-expect-error the batch needs its destination folder
  await __ZAVEL__.invoke('exportar_lote_processo_pdfa', { payloads: [] });
  console.log(caminho, caminhos, window.__ZAVEL_VERSION__);
}

void usarGlobais();
